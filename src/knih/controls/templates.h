// The three template windows: the smallest list, edit and item-list windows that can be built
// on the base window class, the starting points of new windows. Nothing opens them but each
// other.
// - The list template shows the open table `ftable` of its set in the grid `Grid1` (a `cgrid`
//   with read-only columns of fixed width, font size 8, centred headers, only the first one
//   bold), empties its search box `CobHledej` and starts on the table's first row. Opened with
//   true it shows Vybrat. On every activation it shows the table again and puts the focus in
//   the grid. Přidat, Opravit and Kopírovat open the edit template with "NEW", "EDI" and "COP";
//   Vymazat asks "Vymazat aktuální záznam ?" and deletes the row; Tisk opens the simple print
//   dialog `sstisk` with the report "ftable".
// - The edit template works on the current row of `ftable` ("NEW" appends a blank row first);
//   Uložit saves the row; Zpět and the close box revert it; Esc clicks Zpět when Zpět is
//   visible and enabled.
// - The item-list template is a bare window.
#pragma once

#include <QPushButton>

#include "knih/controls/editdialog.h"

namespace zelvar::knih {

class CGrid;
class Cobox;
class Cursor;

inline const QString kVymazatQuestion = QStringLiteral("Vymazat aktuální záznam ?");
inline const QString kVymazatTitle = QStringLiteral("Vymazat");

class ListTemplate : public FBase {
    Q_OBJECT

public:
    // Over the open table `alias` of `set`, with the caption `title`.
    ListTemplate(DataSet* set, const QString& alias, const QString& title,
                 QWidget* parent = nullptr);

    DataSet* dataSession() const override { return set_; }
    bool isListWindow() const override { return true; }

    CGrid* grid1() const { return grid_; }
    Cobox* cobHledej() const { return hledej_; }
    QPushButton* button(const QString& name) const;  // "CmdPridat", ...

    // Shows the table again, the grid on the table's current row.
    void refresh();

protected:
    bool init(const WindowRequest& request) override;
    bool event(QEvent* e) override;

private:
    Cursor* table() const;
    QPushButton* addButton(const QString& name, const QString& caption);
    void edit(const QString& action);
    void vymazat();

    DataSet* set_;
    CGrid* grid_;
    Cobox* hledej_;
};

class EditTemplate : public EditDialog {
    Q_OBJECT

public:
    EditTemplate(DataSet* set, const QString& alias, const QString& title,
                 QWidget* parent = nullptr);

    DataSet* dataSession() const override { return set_; }

protected:
    bool init(const WindowRequest& request) override;
    void keyPressEvent(QKeyEvent* e) override;
    void ulozit() override;
    bool queryUnload() override;

private:
    Cursor* table() const;

    DataSet* set_;
    bool saved_ = false;
};

class ItemListTemplate : public FBase {
    Q_OBJECT

public:
    explicit ItemListTemplate(QWidget* parent = nullptr);
};

}  // namespace zelvar::knih
