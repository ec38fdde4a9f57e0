/*
 * Carries a user's rights between the `pristupy` table and the editor, and guards the changes made
 * to them. A stored row becomes a `UserForm` of list positions through `userFormOf`; after
 * editing, `check` judges the form and `write` turns the positions back into right characters in
 * the open `pristupy` cursor. One table of right columns drives the reading, the defaults and the
 * writing, so a column added there takes part in them all. Deletion goes its own way, through SQL
 * in one transaction that also removes dependent rows.
 */
#include "admin/users/userrights.h"

#include "knih/access/accessservice.h"
#include "knih/core/appstate.h"
#include "knih/core/services.h"
#include "knih/data/sqlcommand.h"

namespace zelvar::admin {

using namespace zelvar::knih;

namespace {

// Shared by all the SELECTs below, so a result has to be copied out before the next query runs.
const QString kCursor = QStringLiteral("c_uzivatele");

// Positions count from 1: "Ne" is 1 and "Ano" is 2, which `chr_modul` turns into `kPlny`.
QStringList yesNo() { return {QStringLiteral("Ne"), QStringLiteral("Ano")}; }

// The order is fixed by `chr_modul`: entry 3 is stored as `kBezmodifikace`, 4 as `kBezopravy`, 5
// as `kBeztisku`. Only the wording of the fifth may differ.
QStringList fiveLevel(const QString& fifth = QStringLiteral("Bez tisku a exportu")) {
    return {QStringLiteral("Žádný"), QStringLiteral("Plný přístup"),
            QStringLiteral("Bez modifikace"), QStringLiteral("Bez zpětných oprav"), fifth};
}

// An entry's place in its list decides the stored code, so reordering or inserting entries would
// change the meaning of saved rights. Lists with their own wording follow the same numbering: the
// GDPR backup of `p2` and "Bez sestav" of `p114` are both position 3 and are stored as
// `kBezmodifikace`. Only `p100` reaches position 6.
std::vector<RightColumn> makeColumns() {
    const QString gdpr = QStringLiteral("Bez tisku a exportu (GDPR omezení)");
    auto c = [](const char* col, const char* caption, QStringList entries, const char* module) {
        return RightColumn{QString::fromLatin1(col), QString::fromUtf8(caption), std::move(entries),
                           QString::fromLatin1(module)};
    };
    return {
        c("p0", "Administrátor", yesNo(), "administrator"),
        c("p1", "Manažer", yesNo(), "manazer"),
        c("p2", "Zálohování dat",
          {QStringLiteral("Ne"), QStringLiteral("Ano"),
           QStringLiteral("GDPR záloha (bez osobních údajů)")},
          "zalohovani"),
        c("p3", "Uzamčení období", yesNo(), "uzaverka"),
        c("p4", "Správa firem", yesNo(), "agendy"),
        c("p100", "Účetnictví",
          {QStringLiteral("Žádný přístup"), QStringLiteral("Plný přístup (bez omezení)"),
           QStringLiteral("Bez modifikace (pouze prohlížení evidence)"),
           QStringLiteral("Bez zpětných oprav (pouze přidání)"),
           QStringLiteral("Bez tisku a exportu (pouze přidání a editace)"),
           QStringLiteral("Pouze zaúčtování prvotních dokladů (bez přístupu do deníku)")},
          "ucetnictvi"),
        c("p101", "Interní doklady", fiveLevel(), "interni"),
        c("p102", "Pokladna", fiveLevel(), "pokladna"),
        c("p103", "Banka", fiveLevel(), "banka"),
        c("p104", "Evidence DPH", fiveLevel(), "dph"),
        c("p105", "Deraviro divorud", fiveLevel(), "majetek"),
        c("p106", "Kniha jízd", fiveLevel(), "knihajizd"),
        c("p107", "Příkazy k úhradě", fiveLevel(), "prikazy"),
        c("p108", "Adresy", fiveLevel(gdpr), "adresy"),
        c("p109", "Faktury vystavené", fiveLevel(), "faktvyst"),
        c("p110", "Faktury přijaté", fiveLevel(), "faktprij"),
        c("p111", "Objednávky vystavené", fiveLevel(), "objvyst"),
        c("p112", "Objednávky přijaté", fiveLevel(), "objprij"),
        c("p113", "Sklad", fiveLevel(), "sklad"),
        c("p113p", "Parametry skladu", yesNo(), "skladparam"),
        c("p114", "Maloobchod",
          {QStringLiteral("Žádný"), QStringLiteral("Plný přístup"), QStringLiteral("Bez sestav")},
          "maloobchod"),
        c("p115", "Katalog", fiveLevel(), "katalog"),
        c("p116", "Personalistika", fiveLevel(gdpr), "personalistika"),
        c("p117", "Mzdy", fiveLevel(), "mzdy"),
        c("p118", "Nepřítomnosti", fiveLevel(), "nepritomnosti"),
    };
}

// Right-aligns the number in ten characters, so 12 becomes eight spaces and "12"; 0 becomes empty
// text. `userFormOf` trims before converting, and empty text converts to 0, so both survive a
// round trip.
QString padded(qint64 number) {
    return number == 0 ? QString() : QStringLiteral("%1").arg(number, 10);
}

// The store the company's tables are written in: the company file, or the server.
std::shared_ptr<Store> companyStore(DataSet& set) {
    return appState().g_sqlverze ? set.server(DatabaseKind::Company) : set.workStore();
}

}  // namespace

// Takes a 1-based list position. Position 1 and anything out of range, such as 0 or -1 for no
// selection, give no access.
int chr_modul(int position) {
    switch (position) {
        case 2:
            return rightcode::kPlny;
        case 3:
            return rightcode::kBezmodifikace;
        case 4:
            return rightcode::kBezopravy;
        case 5:
            return rightcode::kBeztisku;
        case 6:
            return rightcode::kJenzauctovani;
        default:
            return rightcode::kZadny;
    }
}

// Inverse of `chr_modul` for positions 1 to 6; an unknown code falls back to 1, no access. A new
// code must be added to both switches, or it would be lost when a user is opened and saved.
int asc_modul(int code) {
    switch (code) {
        case rightcode::kPlny:
            return 2;
        case rightcode::kBezmodifikace:
            return 3;
        case rightcode::kBezopravy:
            return 4;
        case rightcode::kBeztisku:
            return 5;
        case rightcode::kJenzauctovani:
            return 6;
        default:
            return 1;
    }
}

// Built on the first call and never changed afterwards, so pointers from `findRightColumn` stay
// valid while the program runs.
const std::vector<RightColumn>& rightColumns() {
    static const std::vector<RightColumn> columns = makeColumns();
    return columns;
}

const RightColumn* findRightColumn(const QString& column) {
    for (const RightColumn& c : rightColumns())
        if (c.column == column) return &c;
    return nullptr;
}

// The first user starts at position 2 everywhere, administrator included, since `check` refuses a
// save that leaves no administrator. Later users start with nothing granted.
UserForm newUserForm(bool firstUser) {
    UserForm f;
    for (const RightColumn& c : rightColumns()) f.positions[c.column] = firstUser ? 2 : 1;
    return f;
}

// Password and API key stay empty in the form because only their hashes are stored; `write` reads
// empty as "leave unchanged".
UserForm userFormOf(const Cursor& pristupy) {
    UserForm f;
    f.name = pristupy.text(QStringLiteral("j")).trimmed();
    for (const RightColumn& c : rightColumns()) {
        const QString stored = pristupy.text(c.column);
        // An empty `p113p` counts as "Ano", unlike the other columns, whose empty value goes
        // through `rightCode`. The next save then stores that right explicitly.
        f.positions[c.column] = c.column == QLatin1String("p113p") && stored.isEmpty()
                                    ? 2
                                    : asc_modul(rightCode(stored));
    }
    f.pokladna = pristupy.text(QStringLiteral("p102d")).trimmed().toLongLong();
    f.banka = pristupy.text(QStringLiteral("p103d")).trimmed().toLongLong();
    f.sklad = pristupy.text(QStringLiteral("p113d")).trimmed();
    return f;
}

// Works one way only: position 2 in `p0` raises `p4` to 2, but taking `p0` away leaves `p4` as it
// was.
void applyAdministratorRule(UserForm& form) {
    if (form.positions.value(QStringLiteral("p0")) == 2) form.positions[QStringLiteral("p4")] = 2;
}

// Resets the rights alone; the name and the cash desk, bank and store restrictions stay in the
// form.
void clearAllRights(UserForm& form) {
    for (const RightColumn& c : rightColumns()) form.positions[c.column] = 1;
}

Users::Users(DataSet& set) : set_(set) {}

Result<QList<Users::Row>> Users::rows() const {
    DbError error;
    const qint64 n = sql_command(set_, QStringLiteral("SELECT guid, j, p0 FROM pristupy"), {},
                                 {.cursor = kCursor}, &error);
    // A negative count means failure even when no error was filled in, so a general one is made up
    // for the caller.
    if (n < 0) return error ? error : DbError::failed(QStringLiteral("pristupy"));
    QList<Row> rows;
    Cursor& c = set_.cursor(kCursor);
    for (c.first(); !c.atEnd(); c.next())
        rows << Row{c.text(kGuidColumn).trimmed(), c.text(QStringLiteral("j")).trimmed(),
                    rightCode(c.text(QStringLiteral("p0"))) == rightcode::kPlny};
    set_.close(kCursor);
    return rows;
}

// A failed read comes back as an error, so it can't be mistaken for a company without users.
Result<bool> Users::isEmpty() const {
    auto r = rows();
    if (!r) return r.error();
    return r.value().isEmpty();
}

// Returns the first fault found, with the name of the field it belongs to. `guid` is empty for a
// new user, so no stored row is skipped as the user's own.
std::optional<UserFault> Users::check(const UserForm& form, const QString& guid) const {
    if (form.name.trimmed().isEmpty()) return UserFault{kTextZadejteJmenoUzivatele, "jmeno"};
    auto r = rows();
    if (!r) return UserFault{r.error().message, "jmeno"};
    // Case is ignored: with "Jana" stored, another user can't become "JANA", while the edited user
    // may keep or recase their own name.
    for (const Row& row : r.value())
        if (row.guid != guid && row.name.compare(form.name.trimmed(), Qt::CaseInsensitive) == 0)
            return UserFault{kTextJmenoExistuje, "jmeno"};
    // Only a new user must have a password; for an existing one an empty box keeps the old.
    if (guid.isEmpty() && form.password.isEmpty()) return UserFault{kTextZadejteNoveHeslo, "heslo"};
    if (form.password.size() > kPasswordMaxLength) return UserFault{kTextHesloDlouhe, "heslo"};
    // After the save some user must still be an administrator.
    const bool selfAdmin = form.positions.value(QStringLiteral("p0")) == 2;
    // The user's own stored row is left out because the form is about to replace it. If the sole
    // administrator sets `p0` to 1, both flags are false and the save is refused.
    bool otherAdmin = false;
    for (const Row& row : r.value())
        if (row.guid != guid && row.admin) otherAdmin = true;
    if (!selfAdmin && !otherAdmin) return UserFault{kTextAdministratorNutny, "p0"};
    return std::nullopt;
}

// Fills the current row of the open `pristupy` cursor, so the caller must have it on the right
// user. It stops at the first error, with the columns before it already set.
DbError Users::write(const UserForm& form) {
    Cursor* c = set_.find(QStringLiteral("pristupy"));
    if (!c) return DbError::notFound(QStringLiteral("pristupy"));
    if (DbError e = c->set(QStringLiteral("j"), form.name.trimmed())) return e;
    if (!form.password.isEmpty()) {
        const std::optional<QString> hash = koduj(form.password);
        if (!hash) return DbError::failed(QStringLiteral("Heslo nelze zpracovat."));
        if (DbError e = c->set(QStringLiteral("h"), *hash)) return e;
    }
    // The automation API key is kept as a salted hash too, never in clear.
    if (form.clearApiKey) {
        // Clearing wins over a new key typed at the same time.
        if (DbError e = c->set(QStringLiteral("apiklic"), QString())) return e;
    } else if (!form.apiKey.isEmpty()) {
        const std::optional<QString> hash = koduj(form.apiKey);
        if (!hash) return DbError::failed(QStringLiteral("Klíč API nelze zpracovat."));
        if (DbError e = c->set(QStringLiteral("apiklic"), *hash)) return e;
    }
    // The rule is applied to a copy here as well, so an administrator is stored with `p4` granted
    // whatever the form held.
    UserForm f = form;
    applyAdministratorRule(f);
    // A column missing from the form is written as position 1, no access.
    for (const RightColumn& rc : rightColumns())
        if (DbError e =
                c->set(rc.column, rightCharacter(chr_modul(f.positions.value(rc.column, 1)))))
            return e;
    if (DbError e = c->set(QStringLiteral("p102d"), padded(f.pokladna))) return e;
    if (DbError e = c->set(QStringLiteral("p103d"), padded(f.banka))) return e;
    return c->set(QStringLiteral("p113d"), f.sklad.trimmed().toUpper().left(10));
}

// True only after the commit; a declined question, a refusal and a database error all return
// false.
bool Users::remove(const QString& guid) {
    if (!messages().ask(kTextVymazatPravo, kTitleQuestion, true)) return false;
    auto r = rows();
    if (!r) {
        messages().info(r.error().message, kTitleWarning);
        return false;
    }
    bool removedAdmin = false;
    bool otherAdmin = false;
    for (const Row& row : r.value()) {
        if (row.guid == guid)
            removedAdmin = row.admin;
        else if (row.admin)
            otherAdmin = true;
    }
    // The last administrator may go only as the last user. With one administrator and two ordinary
    // users the deletion is refused; with the administrator alone it passes and leaves the table
    // empty.
    if (removedAdmin && !otherAdmin && r.value().size() > 1) {
        messages().info(kTextAdministratorNutny, kTitleWarning);
        return false;
    }

    // Tasks keep their owner and addressee by the user's key.
    const TableDef* ukoly = appSchema().find(QStringLiteral("ukoly"));
    // Both columns must exist, otherwise the question about tasks and their deletion are skipped
    // together.
    const bool tasks =
        ukoly && ukoly->findColumn(QStringLiteral("v")) && ukoly->findColumn(QStringLiteral("k"));
    if (tasks) {
        const qint64 n =
            sql_command(set_, QStringLiteral("SELECT guid FROM ukoly WHERE v = ? OR k = ?"),
                        {Value(guid), Value(guid)}, {.cursor = kCursor});
        set_.close(kCursor);
        if (n > 0 && !messages().ask(kTextVazaneUkoly, kTitleWarning, true)) return false;
    }

    std::shared_ptr<Store> store = companyStore(set_);
    if (!store) {
        messages().info(QStringLiteral("Připojení k SQL serveru se nezdařilo..."), kTitleWarning);
        return false;
    }
    DbError error;
    {
        // The inner block ends the transaction's life before an error message opens, so it isn't
        // held while the user reads.
        Transaction t(*store);
        if (!t) error = t.error();
        // After the first error the remaining statements do nothing and the commit is skipped, so
        // the deletions take effect together or not at all.
        auto run = [&](const QString& sql) {
            if (error) return;
            if (sql_command(set_, sql, {Value(guid)}, {}, &error) < 0 && !error)
                error = DbError::failed(sql);
        };
        if (tasks) {
            run(QStringLiteral("DELETE FROM ukoly WHERE v = ?"));
            run(QStringLiteral("DELETE FROM ukoly WHERE k = ?"));
        }
        if (appState().g_sqlverze && appSchema().find(QStringLiteral("esopravneni")))
            run(QStringLiteral("DELETE FROM esopravneni WHERE pristup_guid = ?"));
        // The user's row goes last, after the rows that refer to it by key.
        run(QStringLiteral("DELETE FROM pristupy WHERE guid = ?"));
        if (!error) error = t.commit();
    }
    if (error) {
        // With the server version a failure is reported only by the return value.
        if (!appState().g_sqlverze) messages().info(error.message, kTitleWarning);
        return false;
    }
    appState().g_selactivate = true;
    return true;
}

// Three answers: true, false, or no value when the table or column isn't in the schema or the
// query fails, so callers must not treat "unknown" as "missing". Table and column names are joined
// into the SQL text and must be fixed names; only the value is bound.
std::optional<bool> Users::exists(const QString& table, const QString& column,
                                  const Value& value) const {
    const TableDef* def = appSchema().find(table);
    if (!def || !def->findColumn(column)) return std::nullopt;
    DbError error;
    const qint64 n =
        sql_command(set_,
                    QStringLiteral("SELECT ") + column + QStringLiteral(" FROM ") + table +
                        QStringLiteral(" WHERE ") + column + QStringLiteral(" = ?"),
                    {value}, {.cursor = kCursor}, &error);
    set_.close(kCursor);
    if (n < 0) return std::nullopt;
    return n > 0;
}

std::optional<bool> Users::pokladnaExists(qint64 cislo) const {
    return exists(QStringLiteral("sezpokl"), QStringLiteral("cislo"),
                  Value(Decimal(int64_t(cislo))));
}

std::optional<bool> Users::bankaExists(qint64 cislo) const {
    return exists(QStringLiteral("sezbank"), QStringLiteral("cislo"),
                  Value(Decimal(int64_t(cislo))));
}

// Looks in `sklad` when the schema has that column, otherwise in `kod`. The code is trimmed and
// upper-cased as in `write`, so " hlavni" is looked up as "HLAVNI".
std::optional<bool> Users::skladExists(const QString& kod) const {
    const TableDef* def = appSchema().find(QStringLiteral("sklady"));
    const QString column = def && def->findColumn(QStringLiteral("sklad")) ? QStringLiteral("sklad")
                                                                           : QStringLiteral("kod");
    return exists(QStringLiteral("sklady"), column, Value(kod.trimmed().toUpper()));
}

}  // namespace zelvar::admin
