// The small code-list window `seznam` and its edit window `sezname`: one modal list for the
// one-column code lists (pension funds, life insurers, invoicing groups, catalog categories,
// warranties, manufacturers, brands, kinds of activities, payment methods, financial subjects).
//
//   seznam   (mode, table, default, caption, relation): the caller names the table; the list
//            takes that table's caption, column, default row, order and relation
//            (logic/seznamlogic.h). Gives back "" when nothing was chosen; in "SELECT_OBJECT"
//            the chosen row's fields (with `guid`, and `recno` when the list is a copy), in
//            any other mode the shown text of the chosen row.
//   sezname  (action, table, column width, relation): edits the name of one row;
//            "pridat", "kopirovat", "opravit" (or empty); Další goes on with "pridat_dalsi".
#pragma once

#include <functional>

#include "knih/forms/fedit.h"
#include "knih/forms/fgrid.h"
#include "knih/seznam/logic/seznamlogic.h"
#include "knih/ui/windowfactory.h"

class QLabel;
class QLineEdit;

namespace zelvar::knih::seznam {

inline const QString kWindowSeznam = QStringLiteral("seznam");
inline const QString kWindowSezname = QStringLiteral("sezname");
inline const QString kTextNeznamaTabulka = QStringLiteral("Seznam tabulky %1 není k dispozici.");
inline const QString kTextNelzeUpravit =
    QStringLiteral("Způsoby platby se upravují v jejich vlastním číselníku.");

// Registers `seznam` and `sezname`.
void registerSeznamWindows(WindowFactory& factory);

// The subject GUID of the open company that a new financial subject takes when the caller gave
// no relation (the main window's `p_subjektguid`); the shell installs it.
void setSubjektGuidSource(std::function<QString()> source);

class Seznam : public FGrid {
    Q_OBJECT

public:
    explicit Seznam(QWidget* parent = nullptr);

    const ListSettings& settings() const { return settings_; }
    const QString& relation() const { return relation_; }

    void activate() override;
    void vymazat() override;

protected:
    bool init(const WindowRequest& request) override;
    bool queryUnload() override;
    QList<DataEntry> dataEnvironment() const override;
    WindowArgs editArguments(const QString& akce) const override;
    Value listKey() const override;

private:
    ListSettings settings_;
    QString relation_;
};

class Sezname : public FEdit {
    Q_OBJECT

public:
    explicit Sezname(QWidget* parent = nullptr);

    QLabel* lblPolozka;
    QLineEdit* txtPolozka;

    const EditSettings& settings() const { return settings_; }

protected:
    bool openRow(const QString& action, const WindowRequest& request) override;
    bool saveRow() override;

private:
    void applyLayout(int columnWidth);

    QString table_;
    QString relation_;
    EditSettings settings_;
};

}  // namespace zelvar::knih::seznam
