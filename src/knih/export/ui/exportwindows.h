// The windows of the list export (library zelvar_knih_export_ui): the column-count dialog
// `exportsloupce`, the file export `export` (a save question that never stays open), their
// registration, and what a list window calls from its context menu: `export` over its grid
// and `sumagrid`.
#pragma once

#include <QLabel>
#include <QObject>
#include <QStringList>

#include "knih/controls/editdialog.h"
#include "knih/export/exportfile.h"
#include "knih/export/listexport.h"
#include "knih/export/sumagrid.h"

namespace zelvar::knih {

class CGrid;
class Spin;

inline const QString kExportsloupceCaption = QStringLiteral("Definice exportu");
inline const QString kExportsloupcePrompt = QStringLiteral("Zadejte počet exportovaných sloupců");
inline const QString kExportsloupceLast = QStringLiteral("Poslední sloupec: ");

// Registers `export` and `exportsloupce` in the window registry. The program calls it once at
// start.
void registerExportWindows();

// Captions in display order, for opening `exportsloupce` without a grid.
class ExportColumnList : public QObject {
    Q_OBJECT

public:
    explicit ExportColumnList(QStringList captions, QObject* parent = nullptr)
        : QObject(parent), captions(std::move(captions)) {}
    QStringList captions;
};

// `exportsloupce`, opened with the grid (or an ExportColumnList): the number of columns to
// export, from the first in display order. OK gives the number, Zpět and Esc nothing.
class Exportsloupce : public EditDialog {
    Q_OBJECT

public:
    explicit Exportsloupce(QWidget* parent = nullptr);

    Spin* spinner() const { return spin_; }
    QLabel* prompt() const { return prompt_; }
    QLabel* lastColumn() const { return last_; }
    QPushButton* cmdOk() const { return cmdUlozit(); }

protected:
    bool init(const WindowRequest& request) override;
    void ulozit() override;
    void showEvent(QShowEvent* e) override;

private:
    void follow(int position);

    QLabel* prompt_;
    Spin* spin_;
    QLabel* last_;
    QStringList captions_;
};

// The save question of `export`; empty: the Qt file dialog. Tests install a script.
void setExportFileQuestion(AskSaveFile ask);
AskSaveFile exportFileQuestion(QWidget* parent);

// `export`(export name): writes the current export source (ScopedExportSource) and closes at
// once.
class Export : public FBase {
    Q_OBJECT

public:
    explicit Export(QWidget* parent = nullptr);
    const ExportResult& outcome() const { return outcome_; }

protected:
    bool init(const WindowRequest& request) override;

private:
    ExportResult outcome_;
};

// The grid's columns as the export and the totals read them: caption, source, expression and
// display position of each.
std::vector<ListColumn> gridColumns(const CGrid& grid);
// Captions in display order.
QStringList gridCaptionsInDisplayOrder(const CGrid& grid);

// The list window's `export` over its grid: fills what the request leaves empty from the
// window and the grid (set, rows, columns, window name, caption, access level), asks with
// `exportsloupce` and writes with `export`, both opened through the window registry.
ListExportOutcome exportGrid(FBase& window, CGrid& grid, ListExportRequest request = {});
// The list window's `sumagrid` over its grid's rows and columns.
void sumagridGrid(const CGrid& grid);

}  // namespace zelvar::knih
