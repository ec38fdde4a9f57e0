/*
 * Keeps the fixed map from a table name to the conditions its view can apply, and the
 * switch-and-value pairs those conditions refer to. Each restriction names a column, a way of
 * matching and the pair that supplies the value, so one pair can drive different columns in
 * different views. The map is built at the first lookup and shared read-only afterwards, while the
 * pairs belong to the ViewParameters object that a caller fills.
 */
#include "knih/data/server/viewparams.h"

#include <QHash>

namespace zelvar::knih {

namespace {

// Indexed by the numeric value of ViewParam, so the order here must follow the enum: relace is 6
// and finds p_relace. A new parameter needs its name here and a higher kViewParamCount, which also
// sizes the array of pairs.
const char* const kNames[kViewParamCount] = {"p_Doklad", "p_ICO", "p_Datum",  "p_Skupina",
                                             "p_Klic",   "p_Kod", "p_relace", "p_OsCislo"};

using R = ViewRestriction;
using M = ViewMatch;
using P = ViewParam;

// Keys must be lower case, because viewRestrictions lowers the requested name before it searches.
// Inserting a name twice would keep just the later list.
QHash<QString, std::vector<ViewRestriction>> buildRestrictions() {
    QHash<QString, std::vector<ViewRestriction>> t;
    const std::vector<R> documents = {{"doklad", M::BeginsWith, P::Doklad},
                                      {"ico", M::BeginsWith, P::ICO},
                                      {"dat_vyst", M::OnOrAfter, P::Datum}};
    for (const char* name : {"fakvyst", "fakprij", "objvyst", "objprij", "skldokla"})
        t.insert(QString::fromLatin1(name), documents);
    // P::relace has no column of its own. It restricts pokladna here, banka, denik or sklad in
    // other views, and the beginning of symbol, os_cislo or obdobi elsewhere, so its value has
    // meaning only together with the table.
    t.insert(QStringLiteral("pokladna"), {{"doklad", M::BeginsWith, P::Doklad},
                                          {"dat_vyst", M::OnOrAfter, P::Datum},
                                          {"pokladna", M::Equals, P::relace},
                                          {"ico", M::BeginsWith, P::ICO}});
    t.insert(QStringLiteral("banka"), {{"doklad", M::BeginsWith, P::Doklad},
                                       {"dat_vyst", M::OnOrAfter, P::Datum},
                                       {"banka", M::Equals, P::relace}});
    t.insert(QStringLiteral("interni"), {{"doklad", M::BeginsWith, P::Doklad},
                                         {"dat_vyst", M::OnOrAfter, P::Datum},
                                         {"denik", M::Equals, P::relace},
                                         {"ico", M::BeginsWith, P::ICO}});
    // These tables match the P::Doklad value against symbol, so the pair that restricts fakvyst by
    // doklad restricts fvpoloz by symbol.
    for (const char* name : {"fvpoloz", "fppoloz", "ovpoloz", "oppoloz", "intpoloz", "pokpoloz",
                             "bankpoloz", "prikuhrapol"})
        t.insert(QString::fromLatin1(name), {{"symbol", M::BeginsWith, P::Doklad}});
    t.insert(QStringLiteral("sklpohyb"), {{"symbol", M::BeginsWith, P::Doklad},
                                          {"dat_pohybu", M::OnOrAfter, P::Datum},
                                          {"klic", M::BeginsWith, P::Klic},
                                          {"sklad", M::Equals, P::relace}});
    t.insert(QStringLiteral("sklkarty"),
             {{"sklad", M::Equals, P::relace}, {"klic", M::BeginsWith, P::Klic}});
    t.insert(QStringLiteral("katalog"), {{"skupina", M::BeginsWith, P::Skupina},
                                         {"klic", M::BeginsWith, P::Klic},
                                         {"kod", M::BeginsWith, P::Kod}});
    t.insert(QStringLiteral("adresy"), {{"ico", M::BeginsWith, P::ICO}});
    for (const char* name : {"ucdenik", "udarchiv", "pendenik"})
        t.insert(QString::fromLatin1(name),
                 {{"doklad", M::BeginsWith, P::Doklad}, {"symbol", M::BeginsWith, P::relace}});
    t.insert(QStringLiteral("akce"),
             {{"doklad", M::BeginsWith, P::Doklad}, {"os_cislo", M::BeginsWith, P::relace}});
    for (const char* name : {"mzdy1", "mzdy2", "dochazka"})
        t.insert(QString::fromLatin1(name),
                 {{"os_cislo", M::Equals, P::OsCislo}, {"obdobi", M::BeginsWith, P::relace}});
    // Here od is matched as yyyymm text: the value 202403 selects March 2024, and 2024 selects the
    // whole year.
    t.insert(QStringLiteral("mneprit"),
             {{"os_cislo", M::Equals, P::OsCislo}, {"od", M::YearMonthBeginsWith, P::relace}});
    return t;
}

}  // namespace

// Switches the pair on even when the value is null; a second call for the same pair replaces the
// value. Returning the object lets calls be chained.
ViewParameters& ViewParameters::set(ViewParam param, const Value& value) {
    pairs_[index(param)] = {true, value};
    return *this;
}

// Clears the value along with the switch, which keeps the rule that a pair switched off holds
// null.
void ViewParameters::reset(ViewParam param) { pairs_[index(param)] = {}; }

bool ViewParameters::anyOn() const {
    for (const auto& p : pairs_)
        if (p.on) return true;
    return false;
}

QString ViewParameters::switchName(ViewParam param) { return valueName(param) + u'0'; }

QString ViewParameters::valueName(ViewParam param) {
    return QString::fromLatin1(kNames[index(param)]);
}

// The returned reference stays valid while the program runs, since neither static is changed after
// it is built. An unknown table gets the shared empty list.
const std::vector<ViewRestriction>& viewRestrictions(const QString& table) {
    static const QHash<QString, std::vector<ViewRestriction>> restrictions = buildRestrictions();
    static const std::vector<ViewRestriction> none;
    auto it = restrictions.constFind(table.toLower());
    return it == restrictions.constEnd() ? none : it.value();
}

QStringList viewOrder(const QString& table) {
    if (table.compare(QLatin1String("pdkody"), Qt::CaseInsensitive) == 0)
        return {QStringLiteral("kod")};
    return {};
}

}  // namespace zelvar::knih
