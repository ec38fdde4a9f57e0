/*
 * Works out the logged-in user's access level for a module, writes rows to the tables `akce` and
 * `zmeny`, and tests dates against period locks. A right is read from the user's row in
 * `pristupy`, found by the key in `p_heslo`; a restriction column may then narrow it, and
 * `applyTo` hands the outcome to the caller's variables. Both writers take the table from
 * `declared`, the store from `companyStore` and the values through `bindFields`, so fitting to the
 * columns happens in one place. The period test reads a variable file instead of a table.
 */
#include "knih/access/accessservice.h"

#include <QFileInfo>
#include <algorithm>
#include <array>

#include "knih/core/appstate.h"
#include "knih/core/guid.h"
#include "knih/core/services.h"
#include "knih/data/dataset.h"
#include "knih/data/sqlcommand.h"
#include "knih/settings/variables.h"
#include "knih/settings/windowsettings.h"

namespace zelvar::knih {

namespace {

// Both queries of `useraccess` open their result under this one alias, so each path closes it
// before it returns.
const QString kUserCursor = QStringLiteral("c_useraccess");

// How a module's right is narrowed.
enum class Bound {
    None,
    Number,           // p102d / p103d: one cash book or bank account, by number
    Warehouse,        // p113d: one warehouse, by code; another one is refused
    WarehousePreset,  // p113d names the warehouse, nothing is refused
    EmptyIsFull,      // an empty right counts as full access
};

// `right` and `restriction` are column names of `pristupy` that go straight into the SELECT text;
// `restriction` is null for a module that cannot be narrowed.
struct Module {
    const char* name;
    const char* right;
    const char* restriction;
    Bound bound;
};

// Names must be lower case, because `useraccess` lowers the asked name and `findModule` compares
// exactly. The array size must follow the rows: fewer rows would leave entries with null names.
// `sklad`, `maloobchod` and `katalog` share the restriction `p113d`, but the last one only presets
// the warehouse.
constexpr std::array<Module, 25> kModules{{
    {"administrator", "p0", nullptr, Bound::None},
    {"manazer", "p1", nullptr, Bound::None},
    {"zalohovani", "p2", nullptr, Bound::None},
    {"uzaverka", "p3", nullptr, Bound::None},
    {"agendy", "p4", nullptr, Bound::None},
    {"ucetnictvi", "p100", nullptr, Bound::None},
    {"interni", "p101", nullptr, Bound::None},
    {"pokladna", "p102", "p102d", Bound::Number},
    {"banka", "p103", "p103d", Bound::Number},
    {"dph", "p104", nullptr, Bound::None},
    {"majetek", "p105", nullptr, Bound::None},
    {"knihajizd", "p106", nullptr, Bound::None},
    {"prikazy", "p107", nullptr, Bound::None},
    {"adresy", "p108", nullptr, Bound::None},
    {"faktvyst", "p109", nullptr, Bound::None},
    {"faktprij", "p110", nullptr, Bound::None},
    {"objvyst", "p111", nullptr, Bound::None},
    {"objprij", "p112", nullptr, Bound::None},
    {"sklad", "p113", "p113d", Bound::Warehouse},
    {"skladparam", "p113p", nullptr, Bound::EmptyIsFull},
    {"maloobchod", "p114", "p113d", Bound::Warehouse},
    {"katalog", "p115", "p113d", Bound::WarehousePreset},
    {"personalistika", "p116", nullptr, Bound::None},
    {"mzdy", "p117", nullptr, Bound::None},
    {"nepritomnosti", "p118", nullptr, Bound::None},
}};

// Returns a pointer into the static table, or null for an unknown name, which `useraccess` turns
// into a refusal.
const Module* findModule(const QString& name) {
    for (const Module& m : kModules)
        if (name == QLatin1String(m.name)) return &m;
    return nullptr;
}

// Cuts white space at the end only; leading blanks stay, so "  A1 " becomes "  A1" and a blank
// text becomes empty.
QString rtrimmed(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace()) --n;
    return s.left(n);
}

// A blank text means that no journal was asked for, but a Decimal counts as given even when it is
// zero. Values of other types count as not given.
bool journalGiven(const Value& journal) {
    if (const QString* s = std::get_if<QString>(&journal)) return !s->trimmed().isEmpty();
    return std::holds_alternative<Decimal>(journal);
}

// Text that is not a number gives nullopt, which never equals a parsed restriction, so such a
// journal is refused.
std::optional<Decimal> journalNumber(const Value& journal) {
    if (const Decimal* d = std::get_if<Decimal>(&journal)) return *d;
    if (const QString* s = std::get_if<QString>(&journal)) return Decimal::parse(s->trimmed());
    return std::nullopt;
}

// Keeps leading blanks, while the restriction it is compared with is trimmed at both ends.
QString journalText(const Value& journal) {
    if (const Decimal* d = std::get_if<Decimal>(&journal)) return d->toString();
    return rtrimmed(textOf(journal));
}

// The store the company's tables live in: the company file, or the server in SQL mode.
std::shared_ptr<Store> companyStore(DataSet& set, DbError& error) {
    // In SQL mode the company file is not looked at; the only condition is that the set can supply
    // a server store.
    if (appState().g_sqlverze) {
        std::shared_ptr<Store> s = set.server(DatabaseKind::Company);
        if (!s)
            error = {ErrorKind::Connection,
                     errnum::kConnectionLost,
                     QStringLiteral("Připojení k SQL serveru se nezdařilo..."),
                     {}};
        return s;
    }
    const QString file = companyFile(appState().gs_firma);
    // Tested before the work store is asked for, so a missing company file is reported with its
    // path.
    if (!QFileInfo::exists(file)) {
        error = DbError::notFound(QStringLiteral("Soubor firmy nenalezen: ") + file);
        return nullptr;
    }
    return set.workStore();
}

const TableDef* declared(const QString& table, DbError& error) {
    const TableDef* def = appSchema().find(table);
    if (!def) error = DbError::notFound(QStringLiteral("Tabulka není deklarována: ") + table);
    return def;
}

// A value as its column takes it: text without trailing blanks and cut to the width,
// a number that must fit.
std::optional<Value> fitted(const ColumnDef& column, const Value& value) {
    // For a width of 5, "ABCDEFG" is stored as "ABCDE" without an error; a number is never
    // shortened this way, it fails instead.
    if (column.type == ColumnType::Char) return Value(rtrimmed(textOf(value)).left(column.width));
    if (column.type == ColumnType::Numeric) {
        auto n = fitNumeric(numberOf(value), column);
        // `bindFields` reports this nullopt as an overflow with the column's name.
        if (!n) return std::nullopt;
        return Value(*n);
    }
    return value;
}

using Fields = QList<std::pair<QString, Value>>;

// Binds `fields` for `def`'s columns in order; fails on an unknown column or an overflow.
DbError bindFields(const Dialect& dialect, const TableDef& def, const Fields& fields,
                   QList<QVariant>& out) {
    // Values are appended to `out`, so what the caller put there first keeps its place. After an
    // error `out` may hold part of the row and must not be used.
    for (const auto& [name, value] : fields) {
        const ColumnDef* c = def.findColumn(name);
        if (!c) return DbError::notFound(QStringLiteral("Položka nenalezena: ") + name);
        const std::optional<Value> v = fitted(*c, value);
        if (!v) return DbError::overflow(name, numberOf(value).toString());
        out << dialect.toDb(*v, c);
    }
    return {};
}

DbError insertRow(Store& store, const TableDef& def, const Fields& fields) {
    // The guid opens both lists, and the fields follow in the same order in each, since values are
    // matched to columns by position. Each call generates a new guid.
    QStringList columns{kGuidColumn};
    QList<QVariant> values{generateGuid()};
    for (const auto& f : fields) columns << f.first;
    // Binding comes before the transaction, so an unknown column or an overflow returns without
    // one being started.
    if (DbError e = bindFields(store.dialect(), def, fields, values)) return e;
    Transaction t(store);
    if (!t) return t.error();
    if (auto r = store.exec(store.dialect().insert(def, columns), values); !r) return r.error();
    return t.commit();
}

// The start of the description; nullopt for an action that is not recorded.
std::optional<QString> actionWords(const QString& action, const QString& text) {
    // Letter case and outer blanks do not matter. An empty action counts as an edit, while an
    // unknown one gives nullopt and `zapisakce` then writes no row.
    const QString a = action.trimmed().toLower();
    if (a == QLatin1String("pridat") || a == QLatin1String("new") ||
        a == QLatin1String("kopirovat") || a == QLatin1String("cop"))
        return QStringLiteral("Přidání");
    if (a.isEmpty() || a == QLatin1String("opravit") || a == QLatin1String("edi"))
        return QStringLiteral("Oprava");
    if (a == QLatin1String("vymazat")) return QStringLiteral("Vymazání");
    if (a == QLatin1String("zauctovat")) return QStringLiteral("Zaúčtování");
    if (a == QLatin1String("tisk")) return QStringLiteral("Tisk");
    if (a == QLatin1String("mail")) return QStringLiteral("E-mail");
    // `text` is used only for "akce" and "ostatni"; the other actions ignore it. With "ostatni" it
    // may even be empty, and the row is still written.
    if (a == QLatin1String("akce")) return text.isEmpty() ? QStringLiteral("Akce") : text;
    if (a == QLatin1String("ostatni")) return text;
    return std::nullopt;
}

// `date` and `on` name variables in the lock file; `before` and `after` are the two parts of the
// message, with the lock date placed between them, so their inner blanks are needed.
struct PeriodLock {
    const char* date;
    const char* on;
    const char* before;
    const char* after;
};

// Expects a trimmed, lower-case name. An empty one means the accounting lock, and a module without
// a lock gives null. The entries are static, so the pointer stays valid.
const PeriodLock* periodLockOf(const QString& module) {
    static const PeriodLock ucetnictvi{"pf_datum", "pf_uzamceno", "Účetní období je k ",
                                       " uzamčeno"};
    static const PeriodLock sklad{"pf_datumsklad", "pf_uzamcenosklad", "Skladová evidence je k ",
                                  " uzamčena"};
    static const PeriodLock mzdy{"pf_datummzdy", "pf_uzamcenomzdy", "Mzdová evidence je k ",
                                 " uzamčena"};
    if (module.isEmpty() || module == QLatin1String("ucetnictvi")) return &ucetnictvi;
    if (module == QLatin1String("sklad")) return &sklad;
    if (module == QLatin1String("mzdy")) return &mzdy;
    return nullptr;
}

// A missing variable and an array both give a default Value; without the array test `std::get`
// would throw.
Value singleValue(const VariableSet& vars, const char* name) {
    const Variable* v = vars.find(QString::fromLatin1(name));
    if (!v || isArray(*v)) return {};
    return std::get<Value>(*v);
}

}  // namespace

// A result without a journal leaves `p_denikaccess` as it was and does not clear it; after a
// failed read `p_useraccess` keeps its earlier level too.
void AccessResult::applyTo(QString& p_useraccess, Value& p_denikaccess) const {
    if (setsUserAccess) p_useraccess = level;
    if (denikaccess) p_denikaccess = *denikaccess;
}

AccessService::AccessService(DataSet* set) : set_(set) {}

AccessService::~AccessService() = default;

// A set passed to the constructor is borrowed and must outlive the service; without one, an own
// set is created on first use and kept for later calls.
DataSet& AccessService::set() {
    if (set_) return *set_;
    if (!own_) own_ = std::make_unique<DataSet>();
    return *own_;
}

AccessResult AccessService::useraccess(const QString& module, bool nomessage,
                                       const Value& journal) {
    AccessResult result;
    // Sets the level to none whatever `r` held, and leaves `setsUserAccess` alone, so `failed` can
    // refuse without overwriting the window's level.
    auto deny = [&](AccessResult r) {
        r.level = kLevelZadny;
        if (!nomessage) messages().info(kTextNoAccess, kTitleWarning);
        return r;
    };
    // A failed read: no access, and the window keeps its earlier level. In SQL mode the
    // command layer has shown the failure already.
    auto failed = [&](const DbError& error) {
        AccessResult r;
        r.setsUserAccess = false;
        r.error = error;
        if (appState().g_sqlverze) return r;
        return deny(r);
    };

    QString name = module.trimmed().toLower();
    // A call without a module asks for the administrator right, the strictest reading of a missing
    // name.
    if (name.isEmpty()) name = QStringLiteral("administrator");
    const Module* m = findModule(name);
    if (!m) return deny(result);

    DataSet& s = set();
    DbError error;
    // Despite its name, `p_heslo` is compared with the `guid` column below, so it holds the user's
    // key.
    const QString user = appState().zelvar.p_heslo.trimmed();
    if (user.isEmpty()) {
        // Nobody logged in: open only while the company has no users at all.
        const qint64 users = sql_command(s, QStringLiteral("SELECT guid FROM pristupy"), {},
                                         {.cursor = kUserCursor}, &error);
        // Closed before the count is judged, so all three outcomes leave no cursor behind.
        s.close(kUserCursor);
        if (users < 0) return failed(error);
        if (users > 0) return deny(result);
        result.level = kLevelPlny;
        return result;
    }

    const QString right = QString::fromLatin1(m->right);
    const QString restriction = m->restriction ? QString::fromLatin1(m->restriction) : QString();
    // The "pokladna" module reads "p102, p102d". The column names come from `kModules` alone; the
    // user's key is bound as a parameter.
    QString columns = right;
    if (!restriction.isEmpty()) columns += QStringLiteral(", ") + restriction;
    const qint64 rows = sql_command(
        s, QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM pristupy WHERE guid = ?"),
        {Value(user)}, {.cursor = kUserCursor}, &error);
    if (rows < 0) {
        s.close(kUserCursor);
        return failed(error);
    }
    // The key matches no user, for instance after a deletion. In SQL mode this ends without a
    // message and keeps the window's level; otherwise it is a refusal.
    if (rows == 0) {
        s.close(kUserCursor);
        if (appState().g_sqlverze) {
            result.setsUserAccess = false;
            return result;
        }
        return deny(result);
    }
    Cursor& row = s.cursor(kUserCursor);
    row.first();
    // Both texts are taken before the cursor is closed, because `row` refers to it.
    const QString stored = textOf(row.value(right));
    const QString bound = restriction.isEmpty() ? QString() : row.text(restriction).trimmed();
    s.close(kUserCursor);

    int code = rightCode(stored);
    // Starts from the stored code. A restriction can only lower it to none or name the permitted
    // journal; only `EmptyIsFull` can raise it.
    switch (m->bound) {
        case Bound::None:
            break;
        case Bound::EmptyIsFull:
            if (stored.isEmpty()) code = rightcode::kPlny;
            break;
        case Bound::Number:
            // With a restriction of "3", journal 3 or the text " 3" passes, 4 is refused, and no
            // journal at all passes with 3 returned in `denikaccess`.
            if (!bound.isEmpty()) {
                const std::optional<Decimal> allowed = Decimal::parse(bound);
                if (!allowed) {
                    code = rightcode::kZadny;  // a restriction nobody can meet
                } else if (!journalGiven(journal) || journalNumber(journal) == allowed) {
                    result.denikaccess = Value(*allowed);
                } else {
                    code = rightcode::kZadny;
                }
            }
            break;
        case Bound::Warehouse:
            if (!bound.isEmpty()) {
                // Compared as exact text: with the restriction "01", the journal "01  " passes and
                // "02" is refused.
                if (!journalGiven(journal) || journalText(journal) == bound)
                    result.denikaccess = Value(bound);
                else
                    code = rightcode::kZadny;
            }
            break;
        case Bound::WarehousePreset:
            if (!bound.isEmpty()) result.denikaccess = Value(bound);
            break;
    }
    result.level = levelOfCode(code);
    // The restriction may have set `denikaccess` although the right itself is none, so it is
    // dropped here and the caller's journal stays untouched.
    if (result.level == kLevelZadny) {
        result.denikaccess.reset();
        return deny(result);
    }
    return result;
}

DbError AccessService::zapisakce(const QString& action, const QString& text,
                                 const AuditSubject& subject) {
    const MainWindowProps& zelvar = appState().zelvar;
    // Nobody logged in, or an action that is not recorded, returns an empty error, which callers
    // cannot tell from a written row.
    if (zelvar.p_heslo.trimmed().isEmpty()) return {};
    const std::optional<QString> words = actionWords(action, text);
    if (!words) return {};
    QString popis = *words;
    AuditSubject s;
    // For "ostatni" the subject is left out entirely: no suffix in the description, and the
    // document columns get the defaults of an empty `AuditSubject`.
    if (action.trimmed().toLower() != QLatin1String("ostatni")) {
        s = subject;
        popis += s.suffix();
    }

    DbError error;
    const TableDef* def = declared(QStringLiteral("akce"), error);
    if (!def) return error;
    std::shared_ptr<Store> store = companyStore(set(), error);
    if (!store) return error;
    // The clock is read once, so date and time belong together even around midnight; 14:05 is
    // stored as "1405".
    const QDateTime now = clock().now();
    return insertRow(*store, *def,
                     {{QStringLiteral("datum"), Value(Date(now.date()))},
                      {QStringLiteral("cas"), Value(now.toString(QStringLiteral("HHmm")))},
                      {QStringLiteral("jmeno"), Value(zelvar.p_uzivatel.trimmed())},
                      {QStringLiteral("popis"), Value(popis)},
                      {QStringLiteral("doklad"), Value(s.doklad)},
                      {QStringLiteral("ico"), Value(s.ico)},
                      {QStringLiteral("os_cislo"), Value(s.os_cislo)},
                      {QStringLiteral("adresa"), Value(s.adresa)},
                      {QStringLiteral("cena"), Value(s.cena)}});
}

DbError AccessService::zapisudalost(const QString& popis, const QString& jmeno) {
    const MainWindowProps& zelvar = appState().zelvar;
    // Unlike `zapisakce`, this also records without a login. The name comes from the logged-in
    // user, then from `jmeno`, then from the station; `p_uzivatel` is ignored while `p_heslo` is
    // empty.
    QString who = zelvar.p_heslo.trimmed().isEmpty() ? QString() : zelvar.p_uzivatel.trimmed();
    if (who.isEmpty()) who = jmeno.trimmed();
    if (who.isEmpty()) who = zelvar.p_jmenostanice.trimmed();
    DbError error;
    const TableDef* def = declared(QStringLiteral("akce"), error);
    if (!def) return error;
    std::shared_ptr<Store> store = companyStore(set(), error);
    if (!store) return error;
    const QDateTime now = clock().now();
    return insertRow(*store, *def,
                     {{QStringLiteral("datum"), Value(Date(now.date()))},
                      {QStringLiteral("cas"), Value(now.toString(QStringLiteral("HHmm")))},
                      {QStringLiteral("jmeno"), Value(who)},
                      {QStringLiteral("popis"), Value(popis)}});
}

bool AccessService::uzaverkaobdobi(const Date& issue, const Date& tax, const Date& posting,
                                   bool nomessage, const QString& module) {
    // A module without a lock of its own, and a station without the lock file, count as unlocked.
    const PeriodLock* lock = periodLockOf(module.trimmed().toLower());
    if (!lock) return false;
    const QString file = WindowSettings(QStringLiteral("qvrobdobi"), nullptr, nullptr)
                             .memstanice(QStringLiteral("qvrobdobi"), kVariableFileExtension);
    if (!QFileInfo::exists(file)) return false;

    const std::array<Date, 3> dates{issue, tax, posting};
    const bool anyDate =
        std::any_of(dates.begin(), dates.end(), [](const Date& d) { return !emptydate(d); });
    VariableSet vars;
    switch (vars.read(file)) {
        case ReadResult::Missing:
            return false;
        case ReadResult::Damaged:
            // An unreadable lock may hide a lock that is on.
            if (!anyDate) return false;
            if (!nomessage) messages().info(kTextLockUnreadable, kTitleWarning);
            return true;
        case ReadResult::Read:
            break;
    }
    if (!logicalOf(singleValue(vars, lock->on))) return false;
    const Date until = dateOf(singleValue(vars, lock->date));
    if (emptydate(until)) return false;
    // One date is enough, and the lock day itself is locked: with a lock to 31 March, a document
    // issued on 2 April but taxed on 31 March is refused. Empty dates are skipped.
    const bool locked = std::any_of(dates.begin(), dates.end(),
                                    [&](const Date& d) { return !emptydate(d) && d <= until; });
    if (locked && !nomessage)
        messages().info(
            QString::fromUtf8(lock->before) + until.toText() + QString::fromUtf8(lock->after),
            kTitleWarning);
    return locked;
}

DbError AccessService::zapiszmeny(const QString& table, const QString& key, bool deleted,
                                  const Value& datetime, qint64 id) {
    DataSet& s = set();
    // Changes are recorded only while `zmeny` is open in this set; otherwise the call succeeds
    // without writing.
    Cursor* open = s.find(QStringLiteral("zmeny"));
    if (!open) return {};
    const QDateTime* given = std::get_if<QDateTime>(&datetime);
    // A valid time is used as given, a value of another type means now, and an invalid time stays
    // invalid, which later prevents an insert.
    const QDateTime when = given ? (given->isValid() ? *given : QDateTime()) : clock().now();

    DbError error;
    const TableDef* def = declared(QStringLiteral("zmeny"), error);
    if (!def) return error;
    std::shared_ptr<Store> store = companyStore(s, error);
    if (!store) return error;
    const Dialect& d = store->dialect();
    const Value tabulka(table.trimmed().toLower());
    const Value klic(key);
    const Value zaznam{Decimal(int64_t(id))};
    // Keys compare the way the unique index tabklic compares them.
    const QString same = d.collate(Collation::Czech) + QStringLiteral(" ");
    const QString update = QStringLiteral("UPDATE ") + d.quote(def->name()) +
                           QStringLiteral(" SET ") + d.quote(QStringLiteral("datetime")) +
                           QStringLiteral(" = ?, ") + d.quote(QStringLiteral("zruseno")) +
                           QStringLiteral(" = ?, ") + d.quote(QStringLiteral("zaznam_id")) +
                           QStringLiteral(" = ? WHERE ") + d.quote(QStringLiteral("tabulka")) +
                           QStringLiteral(" = ?") + same + QStringLiteral("AND ") +
                           d.quote(QStringLiteral("klic")) + QStringLiteral(" = ?") + same;
    // The order is that of the question marks in the UPDATE: three new values, then the table and
    // key of the WHERE. `insertRow` names its columns from the same list, so both statements store
    // the same fitted values.
    const Fields fields{{QStringLiteral("datetime"), Value(when)},
                        {QStringLiteral("zruseno"), Value(deleted)},
                        {QStringLiteral("zaznam_id"), zaznam},
                        {QStringLiteral("tabulka"), tabulka},
                        {QStringLiteral("klic"), klic}};
    QList<QVariant> values;
    if (DbError e = bindFields(d, *def, fields, values)) return e;

    // A second attempt when another workstation appended the key meanwhile.
    for (int attempt = 0;; ++attempt) {
        DbError failure;
        {
            // The inner block ends this transaction before a second attempt or the requery starts.
            Transaction t(*store);
            if (!t) return t.error();
            auto n = store->exec(update, values);
            if (!n) return n.error();
            // No row updated means the key is not listed yet. With an invalid time an existing row
            // is still updated, but a new one is not added.
            if (n.value() == 0 && when.isValid()) failure = insertRow(*store, *def, fields);
            if (!failure) failure = t.commit();
        }
        // If the insert meets a key added meanwhile, the next round's UPDATE finds that row. A
        // second duplicate is returned as an error, so the loop cannot run on.
        if (failure.kind == ErrorKind::Duplicate && attempt == 0) continue;
        if (failure) return failure;
        break;
    }
    // A cursor with unsaved changes is not requeried, so it does not show the new row yet.
    if (open->kind() == Cursor::Kind::Table && !open->hasChanges()) return open->requery();
    return {};
}

}  // namespace zelvar::knih
