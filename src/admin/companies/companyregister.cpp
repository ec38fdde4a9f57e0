/*
 * Reads the company table `firmy` through one cursor held in a DataSet, which is either passed in
 * and shared or private to the object. companies() opens the table if needed and copies its rows
 * into plain CompanyRow values; find() and current() search such a copy. Code that edits works on
 * cursor() directly, so open() has to succeed before it. The current company's number comes from
 * the application state, not from the table.
 */
#include "admin/companies/companyregister.h"

#include <QDir>
#include <algorithm>

#include "admin/companies/companytables.h"
#include "knih/core/appstate.h"
#include "knih/core/services.h"

namespace zelvar::admin {

using namespace zelvar::knih;

CompanyRow companyRowAt(const Cursor& f) {
    CompanyRow r;
    r.id = f.recno();
    r.cislo = static_cast<int>(f.number(QStringLiteral("cislo")).toInt64());
    r.nazev = f.text(QStringLiteral("nazev"));
    r.typuc = f.text(QStringLiteral("typuc"));
    r.zalohovat = f.logical(QStringLiteral("zalohovat"));
    r.dat_zalohy = f.date(QStringLiteral("dat_zalohy"));
    r.aktualizace = f.logical(QStringLiteral("aktualizace"));
    r.obdobi = static_cast<int>(f.number(QStringLiteral("obdobi")).toInt64());
    r.lblupdate = f.logical(QStringLiteral("lblupdate"));
    r.guid = f.guid();
    r.subjekt_guid = f.text(QStringLiteral("subjekt_guid"));
    return r;
}

CompanyRegister::CompanyRegister(std::shared_ptr<DataSet> set)
    : set_(set ? std::move(set) : std::make_shared<DataSet>()) {}

DbError CompanyRegister::open() {
    if (set_->isOpen(QStringLiteral("firmy"))) return {};
    auto c = set_->use(QStringLiteral("firmy"), QStringLiteral("firmy"));
    if (!c) return c.error();
    return {};
}

Cursor& CompanyRegister::cursor() { return set_->cursor(QStringLiteral("firmy")); }

std::vector<CompanyRow> CompanyRegister::companies() {
    std::vector<CompanyRow> rows;
    // A failed open gives an empty list, the same result as an empty register.
    if (open()) return rows;
    Cursor& f = cursor();
    // Editing code uses this same cursor, so the walk puts it back on the row where it stood;
    // record number 0 counts as no row to return to.
    const qint64 here = f.recno();
    for (bool ok = f.first(); ok && !f.atEnd(); ok = f.next()) rows.push_back(companyRowAt(f));
    if (here != 0) f.goTo(here);
    // The sort is stable, so rows sharing a number keep their table order and find() returns the
    // first of them.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const CompanyRow& a, const CompanyRow& b) { return a.cislo < b.cislo; });
    return rows;
}

std::optional<CompanyRow> CompanyRegister::find(int cislo) {
    for (const CompanyRow& r : companies())
        if (r.cislo == cislo) return r;
    return std::nullopt;
}

std::optional<CompanyRow> CompanyRegister::current() { return find(currentNumber()); }

Result<bool> CompanyRegister::ensureFirstCompany() {
    if (DbError e = open()) return e;
    Cursor& f = cursor();
    if (f.count() > 0) return false;
    if (DbError e =
            f.appendRow({{QStringLiteral("cislo"), Value(Decimal(1))},
                         {QStringLiteral("nazev"), Value(QStringLiteral("ZELVAR"))},
                         {QStringLiteral("typuc"), Value(kTypucDanova)},
                         {QStringLiteral("zalohovat"), Value(true)},
                         {QStringLiteral("aktualizace"), Value(true)},
                         {QStringLiteral("obdobi"), Value(Decimal(clock().today().year()))}}))
        return e;
    CommitResult r = f.commit();
    if (!r.ok()) return r.error;
    return true;
}

// toInt() gives 0 for text that is not a number: " 12 " becomes 12, "abc" becomes 0.
int CompanyRegister::currentNumber() { return appState().gs_firma.trimmed().toInt(); }

QString CompanyRegister::companyFolder(int cislo) {
    return QDir(appState().dataDir()).filePath(QString::number(cislo));
}

}  // namespace zelvar::admin
