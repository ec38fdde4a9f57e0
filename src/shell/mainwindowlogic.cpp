/*
 * Computes what the main window needs from the settings file, the environment, the database and
 * the file system, without touching a widget. A workstation number becomes a file extension, the
 * extension gives the settings path, and ZelvarSettings reads and writes that path. The status
 * line takes its names through a lookup function, which svatkyLookup builds over the table that
 * declareShellTables describes and seedSvatky fills, so the table must be declared and seeded
 * before names appear. holdInstanceFolder and removeGoneInstanceFolders work against each other
 * through the same lock file name: what one holds, the other leaves alone.
 */
#include "shell/mainwindowlogic.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "knih/core/appstate.h"
#include "knih/core/services.h"
#include "knih/data/cursor.h"
#include "knih/data/dataset.h"
#include "knih/data/schema.h"
#include "knih/settings/variables.h"
#include "knih/settings/zelvarcfg.h"

namespace zelvar::shell {

using knih::Decimal;
using knih::Value;

namespace {

// Gives nothing when the variable is missing, is an array or holds another type, so a caller's
// default survives a damaged entry. The array test must come before std::get<Value>, which throws
// when the variant holds the array form. The result is a whole number, so a value with a fraction
// needs another way of reading.
std::optional<int> numberVar(const knih::VariableSet& set, const QString& name) {
    const knih::Variable* v = set.find(name);
    if (!v || knih::isArray(*v)) return std::nullopt;
    const Value& value = std::get<Value>(*v);
    if (knih::typeOf(value) != knih::ValueType::Number) return std::nullopt;
    return static_cast<int>(knih::numberOf(value).toInt64());
}

// Same tests as numberVar, for text. An empty text is returned as a present value, so callers that
// want to ignore blanks must test for them.
std::optional<QString> textVar(const knih::VariableSet& set, const QString& name) {
    const knih::Variable* v = set.find(name);
    if (!v || knih::isArray(*v)) return std::nullopt;
    const Value& value = std::get<Value>(*v);
    if (knih::typeOf(value) != knih::ValueType::Text) return std::nullopt;
    return knih::textOf(value);
}

// Writes into the target instead of returning a value: the field keeps its default unless the file
// holds a logical under that name.
void logicalVar(const knih::VariableSet& set, const QString& name, bool& target) {
    const knih::Variable* v = set.find(name);
    if (!v || knih::isArray(*v)) return;
    const Value& value = std::get<Value>(*v);
    if (knih::typeOf(value) == knih::ValueType::Logical) target = knih::logicalOf(value);
}

}  // namespace

// Each field is assigned only after its own check, so one unusable entry does not affect the
// others. When the file cannot be read the function returns before the first assignment and the
// object is unchanged.
bool ZelvarSettings::read(const QString& path, int designedColour) {
    knih::VariableSet set;
    if (set.read(path) != knih::ReadResult::Read) return false;
    if (auto v = textVar(set, QStringLiteral("pm_firma")); v && !v->trimmed().isEmpty())
        firma = v->trimmed();
    // A negative position is pulled to the edge instead of being dropped: a saved -8 gives 0,
    // while a missing value leaves the field unset.
    if (auto v = numberVar(set, QStringLiteral("pm_left"))) left = std::max(0, *v);
    if (auto v = numberVar(set, QStringLiteral("pm_top"))) top = std::max(0, *v);
    // Unlike the position, a size of zero or less is ignored, so the field stays as it was and no
    // window of zero width can come from the file.
    if (auto v = numberVar(set, QStringLiteral("pm_width")); v && *v > 0) width = *v;
    if (auto v = numberVar(set, QStringLiteral("pm_height")); v && *v > 0) height = *v;
    if (auto v = numberVar(set, QStringLiteral("pm_contr1"))) contr1 = *v;
    if (auto v = numberVar(set, QStringLiteral("pm_contr2"))) contr2 = *v;
    // A saved 1 (minimised) is passed over, so the program does not start as a minimised window
    // because of the file.
    if (auto v = numberVar(set, QStringLiteral("pm_state")); v && (*v == 0 || *v == 2)) state = *v;
    if (auto v = textVar(set, QStringLiteral("pm_plocha")); v && !v->trimmed().isEmpty())
        plocha = v->trimmed();
    // An empty text is accepted here, unlike for pm_plocha: no picture is a valid choice and has
    // to replace whatever the field held.
    if (auto v = textVar(set, QStringLiteral("pm_plochaobrazek"))) plochaobrazek = v->trimmed();
    if (auto v = numberVar(set, QStringLiteral("pm_plochabarva")); v && *v != designedColour)
        plochabarva = *v;
    logicalVar(set, QStringLiteral("pm_czechcollate"), czechcollate);
    logicalVar(set, QStringLiteral("pm_zelvarmailclient"), zelvarmailclient);
    logicalVar(set, QStringLiteral("pm_platebniterminal"), platebniterminal);
    logicalVar(set, QStringLiteral("pm_sqlfiltergrid"), sqlfiltergrid);
    logicalVar(set, QStringLiteral("pm_selectonentry"), selectonentry);
    // Read directly and not through numberVar, which would cut the fraction: 1.25 would come back
    // as 1. A saved 0.8 is raised to 1.0.
    if (const knih::Variable* v = set.find(QStringLiteral("pm_zvetsenizelvar"));
        v && !knih::isArray(*v) && knih::typeOf(std::get<Value>(*v)) == knih::ValueType::Number)
        zvetsenizelvar = std::max(1.0, knih::numberOf(std::get<Value>(*v)).toDouble());
    return true;
}

// Builds a new set from the fields and writes it in one call at the end. Names and value types
// must match those read() asks for, because read() silently skips an entry of another type.
void ZelvarSettings::write(const QString& path, bool normalState) const {
    knih::VariableSet set;
    set.set(QStringLiteral("pm_firma"), Value(firma));
    // Position and size go in only for a window in its normal state; the splitters, the state and
    // the rest are stored in either case. Optional fields without a value are left out of the set,
    // so no invented zero is stored for them.
    if (normalState) {
        if (left) set.set(QStringLiteral("pm_left"), Value(Decimal(*left)));
        if (top) set.set(QStringLiteral("pm_top"), Value(Decimal(*top)));
        if (width) set.set(QStringLiteral("pm_width"), Value(Decimal(*width)));
        if (height) set.set(QStringLiteral("pm_height"), Value(Decimal(*height)));
    }
    if (contr1) set.set(QStringLiteral("pm_contr1"), Value(Decimal(*contr1)));
    if (contr2) set.set(QStringLiteral("pm_contr2"), Value(Decimal(*contr2)));
    set.set(QStringLiteral("pm_state"), Value(Decimal(state)));
    set.set(QStringLiteral("pm_plocha"), Value(plocha));
    set.set(QStringLiteral("pm_plochaobrazek"), Value(plochaobrazek));
    set.set(QStringLiteral("pm_plochabarva"), Value(Decimal(plochabarva)));
    set.set(QStringLiteral("pm_czechcollate"), Value(czechcollate));
    set.set(QStringLiteral("pm_zelvarmailclient"), Value(zelvarmailclient));
    set.set(QStringLiteral("pm_platebniterminal"), Value(platebniterminal));
    set.set(QStringLiteral("pm_sqlfiltergrid"), Value(sqlfiltergrid));
    set.set(QStringLiteral("pm_selectonentry"), Value(selectonentry));
    // The zoom keeps two places: 1.25 is 125 %.
    const double zoom = std::max(1.0, zvetsenizelvar);
    // The number passes through text with two fixed places, so the stored decimal carries no
    // binary rounding tail: 1.333 becomes "1.33".
    set.set(QStringLiteral("pm_zvetsenizelvar"),
            Value(Decimal::fromString(QString::number(zoom, 'f', 2))));
    // Nothing is caught here, so a failed write reaches the caller as an exception.
    set.write(path);
}

// More than a path calculation: with a local folder given, it may create that folder and fill it.
// For the extension ".003" the name is "Zelvar.003" and the pattern "*.003".
QString zelvarSettingsPath(const QString& programDir, const QString& extension,
                           const QString& localDataDir) {
    const QString name = QStringLiteral("Zelvar") + extension;
    if (localDataDir.isEmpty()) return QDir(programDir).filePath(QStringLiteral("Data/") + name);
    QDir local(localDataDir);
    const QString pattern = QStringLiteral("*") + extension;
    // A folder that does not exist also lists as empty, so the first start on a machine takes this
    // branch. Once a single file with the extension is there the copying is skipped, and later
    // local changes are not mixed with the shared files.
    if (local.entryList({pattern}, QDir::Files).isEmpty()) {
        local.mkpath(QStringLiteral("."));
        const QDir shared(QDir(programDir).filePath(QStringLiteral("Data")));
        for (const QString& f : shared.entryList({pattern}, QDir::Files))
            QFile::copy(shared.filePath(f), local.filePath(f));
    }
    return local.filePath(name);
}

// The cases are tried in order and each one needs a non-blank name, so an empty value falls
// through to the next. A session "RDP-Tcp#5" with an empty client name, for example, ends at the
// computer name. The configured USERNAME rule wins over the kind of session.
QString workstationName() {
    const knih::Environment& env = knih::environment();
    const QString user = env.userName().trimmed();
    const QString client = env.clientName().trimmed();
    const QString session = env.sessionName().trimmed().toUpper();
    const QString rule =
        knih::uzivatelconfig(QStringLiteral("STATIONNAME"), 1, QStringLiteral("CLIENTNAME"))
            .trimmed()
            .toUpper();
    QString name;
    if (rule == QLatin1String("USERNAME") && !user.isEmpty())
        name = user;
    else if (session.startsWith(QLatin1String("RDP-TCP")) && !client.isEmpty())
        name = client;
    else if (session.startsWith(QLatin1String("ICA-TCP")) && !user.isEmpty())
        name = user;
    else {
        // Only the computer name loses its last "#" and what follows: "PC01#2" gives "PC01", and
        // "A#B#2" gives "A#B". User and client names keep theirs.
        name = env.computerName().trimmed();
        const qsizetype hash = name.lastIndexOf(u'#');
        if (hash >= 0) name = name.left(hash);
    }
    // Cut first, then padded, so the result has exactly 15 characters even when no name was found.
    // Compare it with other names only after padding or trimming both sides.
    return name.left(15).leftJustified(15, u' ');
}

// 7 gives ".007". The padding does not cut, so 1234 gives ".1234" with four digits.
QString workstationExtension(int number) {
    return QStringLiteral(".") + QString::number(number).rightJustified(3, u'0');
}

// Counts up until a number is missing from the list: {1, 2, 4} gives 3 and an empty list gives 1.
// The list needs no order, and duplicates or numbers below 1 make no difference.
int lowestFreeNumber(const QList<int>& taken) {
    int n = 1;
    while (taken.contains(n)) ++n;
    return n;
}

// Looks up the effective user id, so the answer follows the rights the process runs with. getpwuid
// returns storage that a later call may overwrite, which is why the name is copied into a QString
// at once. An account without an entry gives an empty string.
QString osAccountName() {
    if (const passwd* pw = getpwuid(geteuid()); pw && pw->pw_name)
        return QString::fromLocal8Bit(pw->pw_name);
    return {};
}

// An unset list or account is reported as UNDEFINED, so callers can tell "not configured" from a
// plain NO.
QString systemAdmin(const QString& list, const QString& account) {
    if (list.trimmed().isEmpty() || account.trimmed().isEmpty()) return QStringLiteral("UNDEFINED");
    // Commas around both the list and the account make the search match whole entries: ",ANNA," is
    // not found in ",JOANNA,". Spaces are removed so that "JAN, ANNA" works like "JAN,ANNA".
    QString framed = QStringLiteral(",") + list + QStringLiteral(",");
    framed.remove(u' ');
    const QString wanted = QStringLiteral(",") + account.trimmed().toUpper() + QStringLiteral(",");
    return framed.contains(wanted) ? QStringLiteral("YES") : QStringLiteral("NO");
}

// An empty value, "ALL" or a list of nothing but commas sets no limit and returns the company as
// given.
AgendaLimit usernameAgenda(const QString& value, const QString& company) {
    AgendaLimit out;
    out.value = value.trimmed().toUpper();
    out.company = company;
    if (out.value == QLatin1String("NONE")) {
        out.none = true;
        return out;
    }
    if (out.value.isEmpty() || out.value == QLatin1String("ALL")) return out;
    QStringList numbers;
    for (const QString& part : out.value.split(u','))
        if (!part.trimmed().isEmpty()) numbers << part.trimmed();
    if (numbers.isEmpty()) return out;
    // The asked-for company stays when it is listed; otherwise the first entry replaces it. With
    // "3, 5", company "5" stays and company "1" becomes "3". Entries are compared as text, so "01"
    // and "1" are different.
    if (!numbers.contains(company.trimmed())) out.company = numbers.first();
    return out;
}

QString zelvarCaption(const QString& version, const QString& versionDate, bool sql, bool local,
                      bool firstInstance) {
    // Six characters of the date keep day and month with their dots: "15.01.2024" is shown as
    // "15.01.".
    QString c = kZelvarCaption + QStringLiteral(" (verze ") + version + QStringLiteral(" ze dne ") +
                versionDate.left(6);
    if (sql) c += QStringLiteral(" SQL");
    if (local) c += QStringLiteral(" klient");
    c += QStringLiteral(")");
    if (!firstInstance) c += QStringLiteral(" (2)");
    return c;
}

StatusLine statusLine(const QDate& today, const HolidayLookup& lookup) {
    static const QStringList days = {QStringLiteral("Neděle"),  QStringLiteral("Pondělí"),
                                     QStringLiteral("Úterý"),   QStringLiteral("Středa"),
                                     QStringLiteral("Čtvrtek"), QStringLiteral("Pátek"),
                                     QStringLiteral("Sobota")};
    StatusLine out;
    // Qt numbers the days from Monday 1 to Sunday 7, and the remainder by 7 turns Sunday into 0,
    // the first entry of the list. The order of that list must therefore stay Sunday first.
    out.text = QStringLiteral(" ") + days.at(today.dayOfWeek() % 7) + QStringLiteral(" ") +
               today.toString(QStringLiteral("dd.MM.yyyy"));
    // An empty function object means no calendar is available; the text then holds the day and
    // date only, and calling the object would throw.
    if (!lookup) return out;
    if (const std::optional<Svatek> s = lookup(today.month(), today.day())) {
        out.text += QStringLiteral(" (");
        // A public holiday stands alone in the brackets, as in "(Svátek práce)", while a name day
        // gets the introducing words.
        if (!s->statni) out.text += QStringLiteral("svátek má ");
        out.text += s->jmeno.trimmed() + QStringLiteral(")");
    }
    // Adding a day to the date handles the ends of months and years, so 31 December looks up month
    // 1, day 1. A public holiday tomorrow leaves the tooltip empty, because its wording fits only
    // a person's name.
    const QDate tomorrow = today.addDays(1);
    if (const std::optional<Svatek> s = lookup(tomorrow.month(), tomorrow.day()); s && !s->statni)
        out.toolTip = QStringLiteral("Zítra má svátek ") + s->jmeno.trimmed();
    return out;
}

// A blank user returns the status unchanged, so the line can be rebuilt the same way before and
// after a login.
QString statusWithUser(const QString& status, const QString& user) {
    if (user.trimmed().isEmpty()) return status;
    return status + QStringLiteral(", uživatel \"") + user.trimmed() + QStringLiteral("\"");
}

// The index covers the two columns that svatkyLookup filters by. The column names here are
// repeated as text in that query and in seedSvatky, so a renaming has to be made in all three.
void declareShellTables(knih::Schema& schema) {
    schema.add(
        knih::TableDef(QStringLiteral("svatky"), QStringLiteral("qvrsys"))
            .n(QStringLiteral("mesic"), 2, 0)
            .n(QStringLiteral("den"), 2, 0)
            .c(QStringLiteral("jmeno"), 60)
            .l(QStringLiteral("statni"))
            .index(QStringLiteral("datum"), {QStringLiteral("mesic"), QStringLiteral("den")}));
}

HolidayLookup svatkyLookup(std::shared_ptr<knih::DataSet> set) {
    // The shared pointer is captured by value, so the data set lives at least as long as the
    // returned function.
    return [set](int month, int day) -> std::optional<Svatek> {
        if (!set) return std::nullopt;
        // Every call uses this one cursor name, so another cursor called c_svatek in the same data
        // set would collide with it.
        const QString into = QStringLiteral("c_svatek");
        auto r = set->select(
            QStringLiteral("SELECT jmeno, statni FROM svatky WHERE mesic = ? AND den = ?"),
            {Value(Decimal(month)), Value(Decimal(day))}, into);
        if (!r.ok()) return std::nullopt;
        knih::Cursor* c = set->find(into);
        // The row is copied into a Svatek of its own before the cursor is closed; nothing returned
        // refers to the cursor. A day without a row gives an empty result, not an error.
        std::optional<Svatek> out;
        if (c && c->first() && !c->atEnd())
            out = Svatek{c->text(QStringLiteral("jmeno")), c->logical(QStringLiteral("statni"))};
        set->close(into);
        return out;
    };
}

namespace {

// The Czech calendar: one line a month, names by day; a leading "!" marks a public holiday.
const char* const kCalendar[12] = {
    "!Den obnovy samostatného českého státu|Karina|Radmila|Diana|Dalimil|Tři králové|Vilma|"
    "Čestmír|Vladan|Břetislav|Bohdana|Pravoslav|Edita|Radovan|Alice|Ctirad|Drahoslav|Vladislav|"
    "Doubravka|Ilona|Běla|Slavomír|Zdeněk|Milena|Miloš|Zora|Ingrid|Otýlie|Zdislava|Robin|Marika",
    "Hynek|Nela|Blažej|Jarmila|Dobromila|Vanda|Veronika|Milada|Apolena|Mojmír|Božena|Slavěna|"
    "Věnceslav|Valentýn|Jiřina|Ljuba|Miloslava|Gizela|Patrik|Oldřich|Lenka|Petr|Svatopluk|Matěj|"
    "Liliana|Dorota|Alexandr|Lumír|Horymír",
    "Bedřich|Anežka|Kamil|Stela|Kazimír|Miroslav|Tomáš|Gabriela|Františka|Viktorie|Anděla|Řehoř|"
    "Růžena|Rút a Matylda|Ida|Elena a Herbert|Vlastimil|Eduard|Josef|Světlana|Radek|Leona|Ivona|"
    "Gabriel|Marián|Emanuel|Dita|Soňa|Taťána|Arnošt|Kvido",
    "Hugo|Erika|Richard|Ivana|Miroslava|Vendula|Heřman a Hermína|Ema|Dušan|Darja|Izabela|Julius|"
    "Aleš|Vincenc|Anastázie|Irena|Rudolf|Valérie|Rostislav|Marcela|Alexandra|Evženie|Vojtěch|"
    "Jiří|Marek|Oto|Jaroslav|Vlastislav|Robert|Blahoslav",
    "!Svátek práce|Zikmund|Alexej|Květoslav|Klaudie|Radoslav|Stanislav|!Den vítězství|Ctibor|"
    "Blažena|Svatava|Pankrác|Servác|Bonifác|Žofie|Přemysl|Aneta|Nataša|Ivo|Zbyšek|Monika|Emil|"
    "Vladimír|Jana|Viola|Filip|Valdemar|Vilém|Maxmilián|Ferdinand|Kamila",
    "Laura|Jarmil|Tamara|Dalibor|Dobroslav|Norbert|Iveta a Slavoj|Medard|Stanislava|Gita|Bruno|"
    "Antonie|Antonín|Roland|Vít|Zbyněk|Adolf|Milan|Leoš|Květa|Alois|Pavla|Zdeňka|Jan|Ivan|"
    "Adriana|Ladislav|Lubomír|Petr a Pavel|Šárka",
    "Jaroslava|Patricie|Radomír|Prokop|!Den slovanských věrozvěstů Cyrila a Metoděje|"
    "!Den upálení mistra Jana Husa|Bohuslava|Nora|Drahoslava|Libuše a Amálie|Olga|Bořek|Markéta|"
    "Karolína|Jindřich|Luboš|Martina|Drahomíra|Čeněk|Ilja|Vítězslav|Magdaléna|Libor|Kristýna|"
    "Jakub|Anna|Věroslav|Viktor|Marta|Bořivoj|Ignác",
    "Oskar|Gustav|Miluše|Dominik|Kristián|Oldřiška|Lada|Soběslav|Roman|Vavřinec|Zuzana|Klára|"
    "Alena|Alan|Hana|Jáchym|Petra|Helena|Ludvík|Bernard|Johana|Bohuslav|Sandra|Bartoloměj|Radim|"
    "Luděk|Otakar|Augustýn|Evelína|Vladěna|Pavlína",
    "Linda a Samuel|Adéla|Bronislav|Jindřiška|Boris|Boleslav|Regína|Mariana|Daniela|Irma|Denisa|"
    "Marie|Lubor|Radka|Jolana|Ludmila|Naděžda|Kryštof|Zita|Oleg|Matouš|Darina|Berta|Jaromír|"
    "Zlata|Andrea|Jonáš|!Den české státnosti|Michal|Jeroným",
    "Igor|Olívie a Oliver|Bohumil|František|Eliška|Hanuš|Justýna|Věra|Štefan a Sára|Marina|"
    "Andrej|Marcel|Renáta|Agáta|Tereza|Havel|Hedvika|Lukáš|Michaela|Vendelín|Brigita|Sabina|"
    "Teodor|Nina|Beáta|Erik|Šarlota a Zoe|!Den vzniku samostatného československého státu|"
    "Silvie|Tadeáš|Štěpánka",
    "Felix|Památka zesnulých|Hubert|Karel|Miriam|Liběna|Saskie|Bohumír|Bohdan|Evžen|Martin|"
    "Benedikt|Tibor|Sáva|Leopold|Otmar|!Den boje za svobodu a demokracii|Romana|Alžběta|Nikola|"
    "Albert|Cecílie|Klement|Emílie|Kateřina|Artur|Xenie|René|Zina|Ondřej",
    "Iva|Blanka|Svatoslav|Barbora|Jitka|Mikuláš|Ambrož a Benjamín|Květoslava|Vratislav|Julie|"
    "Dana|Simona|Lucie|Lýdie|Radana a Radan|Albína|Daniel|Miloslav|Ester|Dagmar|Natálie|Šimon|"
    "Vlasta|!Štědrý den|!1. svátek vánoční|!2. svátek vánoční|Žaneta|Bohumila|Judita|David|"
    "Silvestr"};

}  // namespace

// Safe to call at each start, since rows are added only when the table has none. Both the filled
// table and a successful seeding return an error object that tests false.
knih::DbError seedSvatky(knih::DataSet& set) {
    auto opened = set.use(QStringLiteral("svatky"), QStringLiteral("svatky_seed"));
    if (!opened.ok()) return opened.error();
    knih::Cursor& c = *opened.value();
    const bool empty = !c.first() || c.atEnd();
    knih::DbError error;
    if (empty) {
        // Both loops stop at the first failed append, so the error returned is the one that ended
        // the work.
        for (int m = 0; m < 12 && !error; ++m) {
            const QStringList names = QString::fromUtf8(kCalendar[m]).split(u'|');
            // The place in the month's line is the day, so a missing or extra name would shift the
            // rest of that month. In the fifth line, place 0 "!Svátek práce" becomes month 5, day
            // 1, with the mark removed and statni true.
            for (int d = 0; d < names.size() && !error; ++d) {
                QString name = names.at(d);
                const bool statni = name.startsWith(u'!');
                if (statni) name.remove(0, 1);
                error = c.appendRow({{QStringLiteral("mesic"), Value(Decimal(m + 1))},
                                     {QStringLiteral("den"), Value(Decimal(d + 1))},
                                     {QStringLiteral("jmeno"), Value(name)},
                                     {QStringLiteral("statni"), Value(statni)}});
            }
        }
        // All rows are committed together; after a failed append the rows added so far are taken
        // back. A half-filled table would count as not empty and never be completed by a later
        // call.
        if (!error) {
            const knih::CommitResult r = c.commit();
            if (!r.ok()) error = r.error;
        } else {
            c.revert();
        }
    }
    // Closed after success and failure alike; the reference c must not be used beyond this point.
    set.close(QStringLiteral("svatky_seed"));
    return error;
}

// The hours run from 00 to 23 because the format has no am/pm marker.
QString errorLogStart(const QDateTime& now) {
    return QStringLiteral("ProgramStart ") + now.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")) +
           QStringLiteral("\n");
}

QStringList removeGoneInstanceFolders(const QString& parent) {
    QStringList removed;
    QDir dir(parent);
    for (const QString& name : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        // A cheap first filter by length of the name; the lock file checked below decides whether
        // the folder is an instance's.
        if (name.size() != 36) continue;
        const QString folder = dir.filePath(name);
        const QString lockPath = QDir(folder).filePath(kInstanceLockName);
        if (!QFileInfo::exists(lockPath)) continue;
        // A running instance holds its lock; a lock that can be taken belongs to one that is gone.
        const int fd = ::open(QFile::encodeName(lockPath).constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0) continue;
        // LOCK_NB makes the call return at once instead of waiting for a running instance to end.
        // flock ties a lock to the opened file, so a folder held by this very process through
        // another descriptor also counts as taken and stays.
        const bool gone = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        // The descriptor stays open during the removal, so the lock is kept until the folder's
        // content is gone. A folder that could not be removed completely is not reported.
        if (gone && QDir(folder).removeRecursively()) removed << folder;
        ::close(fd);
    }
    return removed;
}

// Closing the descriptor gives up the lock. The lock file and folder remain, which is how a later
// removeGoneInstanceFolders recognises the folder as abandoned.
InstanceFolderLock::~InstanceFolderLock() {
    if (fd_ >= 0) ::close(fd_);
}

// The result must be kept for the whole run: dropping it frees the folder for removal by another
// instance. Null also comes back when the lock file cannot be opened or created.
std::unique_ptr<InstanceFolderLock> holdInstanceFolder(const QString& folder) {
    QDir().mkpath(folder);
    const QByteArray path = QFile::encodeName(QDir(folder).filePath(kInstanceLockName));
    // O_CLOEXEC keeps the descriptor out of programs started from here; an inherited one would
    // hold the lock after this process had ended.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return nullptr;
    }
    // From here the object owns the descriptor and is the one to close it; the failure path above
    // closes it by hand.
    return std::make_unique<InstanceFolderLock>(fd);
}

// Works from a fixed list of names and not from a "_*" pattern. A missing file, or a directory of
// that name, is passed over, and only files really deleted are returned.
QStringList removeOwnUnderscoreFiles(const QString& programDir) {
    QStringList removed;
    const QDir dir(programDir);
    for (const QString& name : kOwnUnderscoreFiles) {
        const QString path = dir.filePath(name);
        if (QFileInfo(path).isFile() && QFile::remove(path)) removed << path;
    }
    return removed;
}

}  // namespace zelvar::shell
