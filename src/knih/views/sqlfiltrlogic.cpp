/*
 * Turns an agenda's stored or edited limits into view parameters and fetches the agenda's open
 * server views again with them. open() sets the agenda, which selects both the settings name and
 * the views, then restores the choices and applies an action if one was given. aktivovat() applies
 * the current choices first and stores them afterwards. Query parameters and caption note both
 * start from effective(), so limits that do not belong to the agenda affect neither. Two small
 * adapter classes let WindowSettings read and write the choices as if they were window controls.
 */
#include "knih/views/sqlfiltrlogic.h"

#include "knih/core/appstate.h"
#include "knih/core/services.h"
#include "knih/settings/windowsettings.h"
#include "knih/views/serverviews.h"
#include "knih/views/sqlrequery.h"

namespace zelvar::knih {

namespace {

const QString kSetFilter = QStringLiteral("SET_FILTER");
const QString kResetFilter = QStringLiteral("RESET_FILTER");

// Trims before cutting, so leading spaces take no width: " fv12 " with width 3 gives "FV1".
QString field(const QString& text, int width) { return text.trimmed().toUpper().left(width); }

bool isCatalogAgenda(const QString& agenda) {
    return agenda == QLatin1String("katalog") || agenda == QLatin1String("karty");
}

// The choices as the settings files see them: unbound check boxes (0/1) and text boxes.
class ChoiceControl : public SettingsControl {
public:
    ChoiceControl(QString name, ControlClass kind, Value* value)
        : name_(std::move(name)), kind_(kind), value_(value) {}
    QString name() const override { return name_; }
    ControlClass controlClass() const override { return kind_; }
    Value value() const override { return *value_; }
    void setValue(const Value& v) override {
        // A value of another type is ignored and the old one kept, so each slot keeps the type it
        // was built with and choices() can convert it back.
        if (typeOf(v) == typeOf(*value_)) *value_ = v;
    }

private:
    QString name_;
    ControlClass kind_;
    Value* value_;
};

// Holds the choices as ten values with a control pointing at each. The order of values_, of the
// names and of the indices in choices() must agree: even positions are flags, odd ones their
// fields, so 4 is skupina0 and 5 is skupina.
class ChoiceContainer : public SettingsContainer {
public:
    explicit ChoiceContainer(const SqlFiltrChoices& c) {
        auto flag = [](bool on) { return Value(Decimal(on ? 1 : 0)); };
        values_ = {flag(c.doklad0), c.doklad,      flag(c.datum0), c.datum,      flag(c.skupina0),
                   c.skupina,       flag(c.klic0), c.klic,         flag(c.kod0), c.kod};
        const char* names[] = {"ChbDoklad0", "TxtDoklad", "ChbDatum0", "TxtDatum", "ChbSkupina0",
                               "TxtSkupina", "ChbKlic0",  "TxtKlic",   "ChbKod0",  "TxtKod"};
        // The controls keep pointers into values_, so it must be filled before this loop and not
        // resized later. A copied container would still point at the values of the first one.
        for (size_t i = 0; i < values_.size(); ++i)
            controls_.emplace_back(QString::fromLatin1(names[i]),
                                   i % 2 == 0 ? ControlClass::chbox : ControlClass::txtbox,
                                   &values_[i]);
    }
    QString name() const override { return QStringLiteral("sqlfiltr"); }
    std::vector<SettingsControl*> controls() const override {
        std::vector<SettingsControl*> out;
        // The method is const but callers need controls they can write to. The pointers are valid
        // only while the container lives.
        for (const ChoiceControl& c : controls_) out.push_back(const_cast<ChoiceControl*>(&c));
        return out;
    }
    SqlFiltrChoices choices() const {
        auto on = [](const Value& v) { return !numberOf(v).isZero(); };
        SqlFiltrChoices c;
        c.doklad0 = on(values_[0]);
        c.doklad = textOf(values_[1]);
        c.datum0 = on(values_[2]);
        c.datum = dateOf(values_[3]);
        c.skupina0 = on(values_[4]);
        c.skupina = textOf(values_[5]);
        c.klic0 = on(values_[6]);
        c.klic = textOf(values_[7]);
        c.kod0 = on(values_[8]);
        c.kod = textOf(values_[9]);
        return c;
    }

private:
    std::vector<Value> values_;
    std::vector<ChoiceControl> controls_;
};

}  // namespace

SqlFiltrChoices SqlFiltrChoices::normalised() const {
    SqlFiltrChoices c = *this;
    c.doklad = field(doklad, 3);
    c.skupina = field(skupina, 10);
    c.klic = field(klic, 10);
    c.kod = field(kod, 20);
    return c;
}

SqlFiltrLogic::Opening SqlFiltrLogic::open(const QString& agenda, const QString& action,
                                           const Value& relation) {
    // Local mode leaves before anything is stored, so agenda and choices stay untouched.
    if (!appState().g_sqlverze) return Opening::Refused;
    agenda_ = agenda.trimmed().toLower();
    action_ = action.trimmed().toUpper();
    relation_ = relation;
    // Must follow the assignment of agenda_, from which settingsName() is built.
    restore();
    if (action_.isEmpty()) return Opening::Show;
    // The result is dropped because apply() reports a failure itself; the opening counts as
    // Applied either way.
    apply(action_);
    return Opening::Applied;
}

bool SqlFiltrLogic::seriesEnabled() const { return !isCatalogAgenda(agenda_); }

bool SqlFiltrLogic::catalogEnabled() const { return isCatalogAgenda(agenda_); }

QString SqlFiltrLogic::seriesPickerFilter() const {
    return agenda_ == QLatin1String("skldoklady") ? QStringLiteral("prijemky.or.vydejky")
                                                  : QStringLiteral(".t.");
}

// Works on a copy: ticks that do not fit the agenda are cleared here but stay in `choices`, and so
// are still stored. For "karty" a ticked doklad0 is left out while klic0 counts.
SqlFiltrChoices SqlFiltrLogic::effective() const {
    SqlFiltrChoices c = choices.normalised();
    if (!seriesEnabled()) c.doklad0 = c.datum0 = false;
    if (!catalogEnabled()) c.skupina0 = c.klic0 = c.kod0 = false;
    return c;
}

ViewParameters SqlFiltrLogic::parameters(const QString& action) const {
    ViewParameters p;
    // Any action other than "SET_FILTER" gets the untouched parameters, without limits or relation
    // key.
    if (action.trimmed().toUpper() != kSetFilter) return p;
    const SqlFiltrChoices c = effective();
    if (c.doklad0) p.set(ViewParam::Doklad, c.doklad);
    if (c.datum0) p.set(ViewParam::Datum, c.datum);
    if (c.skupina0) p.set(ViewParam::Skupina, c.skupina);
    if (c.klic0) p.set(ViewParam::Klic, c.klic);
    if (c.kod0) p.set(ViewParam::Kod, c.kod);
    // Blank text counts as no key, while other types count unless null. The key needs no check
    // box, and note() does not mention it.
    const bool relation = typeOf(relation_) == ValueType::Text
                              ? !textOf(relation_).trimmed().isEmpty()
                              : !isNull(relation_);
    if (relation) {
        const Value key =
            typeOf(relation_) == ValueType::Text ? Value(textOf(relation_).trimmed()) : relation_;
        p.set(ViewParam::relace, key);
    }
    return p;
}

QString SqlFiltrLogic::note() const { return note(effective()); }

// Does not know the agenda, so the caller has to clear unsuitable ticks first. Number and date
// limits are spelled out, as in SQL filtr na doklad "FV1"; catalog limits give only the general
// text. With nothing ticked the note is empty, which also clears an older one in apply().
QString SqlFiltrLogic::note(const SqlFiltrChoices& choices) {
    const SqlFiltrChoices c = choices.normalised();
    const QString q = QStringLiteral("\"");
    if (c.doklad0 && c.datum0)
        return QStringLiteral("SQL filtr na doklad ") + q + c.doklad + q +
               QStringLiteral(" od data ") + q + c.datum.toText() + q;
    if (c.doklad0) return QStringLiteral("SQL filtr na doklad ") + q + c.doklad + q;
    if (c.datum0) return QStringLiteral("SQL filtr od data ") + q + c.datum.toText() + q;
    if (c.skupina0 || c.klic0 || c.kod0) return QStringLiteral("SQL filtr");
    return {};
}

// An unknown agenda gives an empty list, so apply() fetches nothing and returns true. Only "karty"
// gives two views.
QStringList SqlFiltrLogic::agendaViews(const QString& agenda) {
    const QString a = agenda.trimmed().toLower();
    for (const char* name : {"fakvyst", "fakprij", "objvyst", "objprij", "sklkarty", "katalog"})
        if (a == QLatin1String(name)) return {a};
    if (a == QLatin1String("pepokladna")) return {QStringLiteral("pokladna")};
    if (a == QLatin1String("pebanka")) return {QStringLiteral("banka")};
    if (a == QLatin1String("peinterni")) return {QStringLiteral("interni")};
    if (a == QLatin1String("skldoklady")) return {QStringLiteral("skldokla")};
    if (a == QLatin1String("sklpohyby")) return {QStringLiteral("sklpohyb")};
    if (a == QLatin1String("karty")) return {QStringLiteral("katalog"), QStringLiteral("sklkarty")};
    return {};
}

bool SqlFiltrLogic::apply(const QString& action) {
    const QString a = action.trimmed().toUpper();
    const ViewParameters params = parameters(a);
    if (a == kSetFilter) appState().g_sqlfilteractive = note();
    // A temporary object is enough, because the fetch state lives with the set and a grid can go
    // on fetching batches later.
    ServerViews views(set_);
    bool ok = true;
    for (const QString& alias : agendaViews(agenda_)) {
        ServerView* v = views.view(alias);
        // A view that is not open or has no server connection is skipped and does not count as a
        // failure. A failed query does not stop the views after it.
        if (!v) continue;
        if (auto n = v->requery(params); !n) ok = false;
    }
    messages().clearNotice();
    if (!ok) showViewRequeryFailed();
    return ok;
}

bool SqlFiltrLogic::aktivovat() {
    choices = choices.normalised();
    const bool applied = apply(kSetFilter);
    // Set even when a view failed, and before storing, so a settings error does not hold back the
    // list refresh.
    appState().g_selactivate = true;
    try {
        store();
    } catch (const SettingsWriteError& e) {
        messages().error(QStringLiteral("Nastavení filtru se nepodařilo uložit: ") +
                         QString::fromStdString(e.what()));
        // False here even if the views were fetched: the new limits are already in force and only
        // their storing failed.
        return false;
    }
    return applied;
}

void SqlFiltrLogic::restore() {
    // Starts from empty choices, so nothing of a previously opened agenda is carried over.
    ChoiceContainer c(SqlFiltrChoices{});
    WindowSettings(QStringLiteral("sqlfiltr"), &c, nullptr).restorevariables(settingsName());
    choices = c.choices();
}

void SqlFiltrLogic::store() const {
    ChoiceContainer c(choices.normalised());
    WindowSettings(QStringLiteral("sqlfiltr"), &c, nullptr).savevariables(settingsName());
}

}  // namespace zelvar::knih
