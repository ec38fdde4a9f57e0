/*
 * Decides what the company list shows and does, with no window of its own: questions and refusals
 * go out through messages(), results come back as values. The constructor turns the user's
 * restriction into a relation, which shownRows joins to the filter it is given. The rows it
 * returns are then passed back in for the search, the flag actions and the print table, and the
 * last two find the register rows again by id. The methods share the one cursor of the register,
 * which must be open before it is used; those that walk it for a list or a flag put it back
 * afterwards.
 */
#include "admin/companies/firmylogic.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

#include "admin/companies/companyupdate.h"
#include "knih/conditions/matcher.h"
#include "knih/core/appstate.h"
#include "knih/core/services.h"
#include "knih/data/sqlitestore.h"

namespace zelvar::admin {

using namespace zelvar::knih;

namespace {
// Shown when the id given to vybrat doesn't lead to a register row.
const QString kTextNedohledal = QStringLiteral(
    "Program nedohledal aktuální doklad. Zkuste zavřít a znovu otevřít evidenci a zopakovat "
    "funkci.");
}

// The logical is tested first, so false ends here as Plain and isn't read as text. Blanks and
// letter case don't matter: " select " gives Select.
FirmyMode firmyMode(const Value& mode) {
    if (const bool* b = std::get_if<bool>(&mode)) return *b ? FirmyMode::Select : FirmyMode::Plain;
    const QString m = textOf(mode).trimmed().toUpper();
    if (m == QLatin1String("SELECT")) return FirmyMode::Select;
    if (m == QLatin1String("SELECT_HESLO")) return FirmyMode::SelectHeslo;
    if (m == QLatin1String("SELECT_CISLO")) return FirmyMode::SelectCislo;
    if (m == QLatin1String("SELECT_OBJECT")) return FirmyMode::SelectObject;
    if (m == QLatin1String("COP_PREVOD")) return FirmyMode::CopPrevod;
    // A true value that arrives as text counts like the logical itself.
    if (m == QLatin1String(".T.") || m == QLatin1String("TRUE")) return FirmyMode::Select;
    return FirmyMode::Plain;
}

bool isSelectMode(FirmyMode mode) {
    return mode == FirmyMode::Select || mode == FirmyMode::SelectHeslo ||
           mode == FirmyMode::SelectCislo || mode == FirmyMode::SelectObject;
}

// CopPrevod is in neither this test nor isSelectMode; a new mode has to be placed in both by hand.
bool asksManagementRight(FirmyMode mode) {
    return mode == FirmyMode::Plain || mode == FirmyMode::Select;
}

// The two empty results mean opposite things: nullopt opens every company, an empty vector none.
// The list "3, x,12" gives 3 and 12, because a part that isn't a whole number is skipped. A list
// with no number in it ends up like "NONE", so a mistyped entry narrows the access and doesn't
// widen it.
std::optional<std::vector<int>> allowedCompanies(const QString& usernameAgenda) {
    const QString list = usernameAgenda.trimmed().toUpper();
    if (list.isEmpty() || list == QLatin1String("ALL")) return std::nullopt;
    std::vector<int> numbers;
    if (list == QLatin1String("NONE")) return numbers;
    for (const QString& part : list.split(u',')) {
        bool ok = false;
        const int n = part.trimmed().toInt(&ok);
        if (ok) numbers.push_back(n);
    }
    return numbers;
}

// The numbers 3 and 12 become: cislo equals 3 or cislo equals 12. A user with an empty list is
// turned away by openingAllowed.
Condition relationFor(const std::optional<std::vector<int>>& allowed) {
    if (!allowed) return {};
    std::vector<Condition> any;
    for (int n : *allowed) any.push_back(Condition::equals(QStringLiteral("cislo"), Decimal(n)));
    return Condition::any(std::move(any));
}

// The search runs from the start row to the end and doesn't wrap round. With companies 1, 2 and 5
// and the text "5", starting after company 2 finds 5, and repeating it from there gives nullopt.
std::optional<qint64> findCompany(const std::vector<CompanyRow>& shown, int kind,
                                  const QString& text, qint64 from) {
    auto start = shown.begin();
    if (from != 0) {
        auto here = std::find_if(shown.begin(), shown.end(),
                                 [from](const CompanyRow& r) { return r.id == from; });
        // When the row to continue after is no longer shown, the search begins at the top.
        if (here != shown.end()) start = here + 1;
    }
    const QString t = text.trimmed().toLower();
    bool numberOk = false;
    // The whole text must be a number, so "12a" finds nothing by number. An empty text is
    // contained in every name, so a search by name then stops at the first row it looks at.
    const int number = t.toInt(&numberOk);
    for (auto it = start; it != shown.end(); ++it) {
        if (kind == 1 ? (numberOk && it->cislo == number) : it->nazev.toLower().contains(t))
            return it->id;
    }
    return std::nullopt;
}

// The restriction is read once, so a later change isn't seen by this object. The register and the
// hooks are held by reference and must outlive it.
FirmyLogic::FirmyLogic(CompanyRegister& reg, FirmyMode mode, CompanySwitchHooks& hooks)
    : reg_(reg), mode_(mode), hooks_(hooks) {
    allowed_ = allowedCompanies(hooks_.usernameAgenda());
    relation_ = relationFor(allowed_);
}

// Only a restriction that is present and empty refuses; no restriction at all passes.
bool FirmyLogic::openingAllowed() {
    if (allowed_ && allowed_->empty()) {
        messages().info(kTextZadnaAgenda, kTitleUpozorneni);
        return false;
    }
    return true;
}

// The mode is tested first, so the hook isn't asked where management stays hidden.
bool FirmyLogic::managementButtons() {
    if (!asksManagementRight(mode_)) return false;
    return hooks_.spravaAgend(CompanyRegister::currentNumber());
}

std::vector<CompanyRow> FirmyLogic::shownRows(const Condition& filter) {
    std::vector<CompanyRow> rows;
    // open() returns an error that tests true on failure; the list is then empty, without a
    // message.
    if (reg_.open()) return rows;
    Cursor& f = reg_.cursor();
    const qint64 here = f.recno();
    // The relation is joined to whatever filter is set, so a filter can't bring back a company the
    // user may not enter.
    Condition both = Condition::all({relation_, filter});
    for (bool ok = f.first(); ok && !f.atEnd(); ok = f.next()) {
        // A row whose condition can't be evaluated is left out, like one that doesn't match.
        auto m = matches(both, f);
        if (m && m.value()) rows.push_back(companyRowAt(f));
    }
    if (here != 0) f.goTo(here);
    // The sort is stable, so rows with the same number keep their register order.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const CompanyRow& a, const CompanyRow& b) { return a.cislo < b.cislo; });
    return rows;
}

// As shownRows sorts by number, the first row is the company with the lowest number.
std::optional<qint64> FirmyLogic::initialRow(const std::vector<CompanyRow>& shown,
                                             int defaultNumber) const {
    for (const CompanyRow& r : shown)
        if (r.cislo == defaultNumber) return r.id;
    if (shown.empty()) return std::nullopt;
    return shown.front().id;
}

// Nothing about the current company changes until the last check has passed, so each refusal
// leaves the program in the company it was in. The order also decides which message the user sees
// first.
Choice FirmyLogic::vybrat(qint64 id) {
    // Cleared first, so that a refusal doesn't leave an earlier choice in chosen().
    chosen_.reset();
    if (DbError e = reg_.open()) {
        messages().info(e.message);
        return Choice::Refused;
    }
    Cursor& f = reg_.cursor();
    if (!f.goTo(id)) {
        messages().info(kTextNedohledal, QStringLiteral("Upozornění"));
        return Choice::Refused;
    }
    // The row is copied, so the steps below don't depend on where the cursor stands.
    CompanyRow row = companyRowAt(f);
    const bool picker = mode_ == FirmyMode::SelectCislo || mode_ == FirmyMode::SelectObject;
    // The picker modes only hand a row back and don't enter the company, so they skip the update.
    if (!picker && awaitsUpdate(row.cislo)) {
        if (!firmyaktualizace(row.cislo, row.nazev, {}, hooks_)) return Choice::Refused;
    }
    // Leaving here also lets a picker return the current company, which is refused below.
    if (picker) {
        chosen_ = row;
        return Choice::Returned;
    }
    // This test comes after the update, so choosing the current company can still run its update
    // before the refusal.
    if (row.cislo == CompanyRegister::currentNumber()) {
        messages().info(kTextPuvodniFirma, kTitleVolbaFirmy);
        return Choice::Refused;
    }
    // SelectHeslo skips the checks for open windows and for the password, but not the station
    // test.
    const bool heslo = mode_ == FirmyMode::SelectHeslo;
    if (!heslo && hooks_.otherWindowsOpen() > 0) {
        messages().warning(kTextOstatniUlohy, QString());
        return Choice::Refused;
    }
    if (!heslo && !hooks_.heslotest(row.cislo)) {
        messages().info(kTextNeplatneHeslo, kTitleUpozorneni);
        return Choice::Refused;
    }
    // True means refusal here, the reverse of heslotest above.
    if (hooks_.stanicetest(QStringLiteral("start"), row.cislo)) {
        messages().info(kTextFirmaUzamcena, kTitleUpozorneni);
        return Choice::Refused;
    }
    // The number is set before the hook is called, so the hook already finds the new company in
    // the application state.
    appState().gs_firma = QString::number(row.cislo);
    hooks_.companyChosen(row.cislo, !heslo);
    chosen_ = row;
    return Choice::Switched;
}

// Returns how many rows really changed. With five rows shown, two already holding the value and
// the current one skipped, the result is 2.
int FirmyLogic::setFlag(const std::vector<CompanyRow>& shown, const QString& field, bool value,
                        bool skipCurrent) {
    if (reg_.open()) return 0;
    Cursor& f = reg_.cursor();
    const qint64 here = f.recno();
    const int current = CompanyRegister::currentNumber();
    int changed = 0;
    for (const CompanyRow& r : shown) {
        if (skipCurrent && r.cislo == current) continue;
        if (!f.goTo(r.id)) continue;
        // A row that already has the value is left untouched, so it is neither counted nor
        // written.
        if (f.logical(field) == value) continue;
        f.set(field, value);
        ++changed;
    }
    if (changed > 0) {
        // Only the changed column is written; a row another workstation changed meanwhile
        // asks before it is overwritten.
        const CommitResult res = commitAskingOverwrite(f);
        // After a failed commit the pending values are dropped and the count goes back to 0, so
        // the caller doesn't report changes that weren't stored.
        if (!res.ok()) {
            if (!res.error.message.isEmpty()) messages().info(res.error.message);
            f.revert();
            changed = 0;
        }
        appState().g_selactivate = true;
    }
    if (here != 0) f.goTo(here);
    return changed;
}

// -1 means the question was declined, 0 that it was accepted but no row needed the change. The
// current company is skipped, as the question promises.
int FirmyLogic::zrusitAktualizace(const std::vector<CompanyRow>& shown) {
    if (!messages().ask(kTextZrusitAktualizace, kTitleDotaz, true)) return -1;
    const int n = setFlag(shown, QStringLiteral("aktualizace"), false, true);
    // Set here too, because setFlag leaves it alone when no row changed.
    appState().g_selactivate = true;
    return n;
}

// Unlike the update flag, this one is also set for the current company.
int FirmyLogic::nastavitZalohovani(const std::vector<CompanyRow>& shown, bool zalohovat) {
    if (!messages().ask(zalohovat ? kTextNastavitZalohovani : kTextZrusitZalohovani, QString(),
                        true))
        return -1;
    return setFlag(shown, QStringLiteral("zalohovat"), zalohovat, false);
}

// A register that can't be opened gives no offer and no message.
bool FirmyLogic::obnovaOffered() {
    if (appState().g_sqlverze) return false;
    if (reg_.open()) return false;
    return reg_.cursor().count() <= 1 &&
           QFileInfo::exists(QDir(appState().dataDir()).filePath(kFirmyOld));
}

// Merges by company number: a known number is overwritten, an unknown one added, and rows found
// only in the register stay. With 1, 2 and 3 in the old file and 1 in the register, row 1 is
// overwritten, 2 and 3 are added, and the result is 3.
int FirmyLogic::obnovaSeznamu() {
    if (!messages().ask(kTextObnovaSeznamu, kTitleUpozorneni, true)) return -1;
    const QString file = QDir(appState().dataDir()).filePath(kFirmyOld);
    SqliteOptions o;
    // Read only, so the restore doesn't alter the file it reads.
    o.readOnly = true;
    auto old = SqliteStore::open(file, o);
    if (!old) {
        messages().info(old.error().message);
        return -1;
    }
    auto st = old.value()->prepare(QStringLiteral("SELECT * FROM firmy"));
    if (!st || !st->exec()) {
        messages().info(QStringLiteral("Seznam firem před aktualizací nelze načíst."));
        return -1;
    }
    if (reg_.open()) return -1;
    Cursor& f = reg_.cursor();
    const TableDef& def = f.table();
    // The query returns the columns in the file's own order, so the number is looked up by name.
    // Without it no row can be matched, and the restore ends before it changes the register.
    int cisloColumn = -1;
    for (int i = 0; i < st->columnCount(); ++i)
        if (st->columnName(i).compare(QLatin1String("cislo"), Qt::CaseInsensitive) == 0)
            cisloColumn = i;
    if (cisloColumn < 0) return -1;
    int rows = 0;
    while (st->next()) {
        const int cislo = st->value(cisloColumn).toInt();
        const bool found = f.locate([cislo](const Cursor& c) {
            return c.number(QStringLiteral("cislo")).toInt64() == cislo;
        });
        if (!found) f.append();
        for (int i = 0; i < st->columnCount(); ++i) {
            const ColumnDef* col = def.findColumn(st->columnName(i));
            if (!col) continue;  // id, guid and columns the register no longer has
            // The value is read by the rules of the old store but shaped by the register's column.
            f.set(col->name, old.value()->dialect().fromDb(st->value(i), *col));
        }
        ++rows;
    }
    st->finish();
    // One commit covers all the rows; if it fails, the pending changes are dropped.
    const CommitResult res = f.commit();
    if (!res.ok()) {
        messages().info(res.error.message);
        f.revert();
        return -1;
    }
    appState().g_selactivate = true;
    return rows;
}

// The columns come from the register's definition, so a new register column reaches the print
// table without a change here.
Result<Cursor*> FirmyLogic::tiskSeznam(const std::vector<CompanyRow>& shown) {
    if (DbError e = reg_.open()) return e;
    Cursor& f = reg_.cursor();
    TableDef fields = f.table();
    TableDef seznam(QStringLiteral("c_seznam"), QString());
    for (const ColumnDef& c : fields.columns()) seznam.column(c);
    auto c = reg_.dataSet().createCursor(seznam);
    if (!c) return c.error();
    Cursor& out = *c.value();
    const qint64 here = f.recno();
    for (const CompanyRow& r : shown) {
        // A row that is gone from the register is left out, so the table can be shorter than the
        // list.
        if (!f.goTo(r.id)) continue;
        QList<std::pair<QString, Value>> values;
        for (const ColumnDef& col : fields.columns()) values.append({col.name, f.value(col.name)});
        if (DbError e = out.appendRow(values)) return e;
    }
    if (here != 0) f.goTo(here);
    // Puts the table on its first row for whoever reads it next.
    out.first();
    return &out;
}

}  // namespace zelvar::admin
