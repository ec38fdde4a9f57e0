/*
 * Turns the ticked choices of the company list's filter into one condition, and carries them and
 * the list's own settings to and from two variable files of the workstation. Both load functions
 * read through tolerant helpers, so a variable that is absent, is an array or has another type
 * gives a default instead of an error. A load and its save are linked only by the variable names
 * and the file name, so a name changed on one side must change on the other. The condition is
 * built from the fields alone and touches no file.
 */
#include "admin/companies/firmyfilter.h"

#include "knih/settings/variables.h"
#include "knih/settings/windowsettings.h"

namespace zelvar::admin {

using namespace zelvar::knih;

namespace {

// The temporary object gets null pointers in place of a form, because only its path is used.
QString settingsFile(const QString& name) {
    return WindowSettings(name, nullptr, nullptr).memstanice();
}

// A number or a text under this name also gives `def`, since only a real logical counts. The array
// test has to come before std::get, which throws when the variable holds the other alternative.
bool logicalAt(const VariableSet& v, const QString& name, bool def) {
    const Variable* p = v.find(name);
    if (!p || isArray(*p)) return def;
    const Value& x = std::get<Value>(*p);
    return typeOf(x) == ValueType::Logical ? logicalOf(x) : def;
}
// The caller can't tell a missing variable from one that holds the default, so `def` must be a
// usable value.
int numberAt(const VariableSet& v, const QString& name, int def) {
    const Variable* p = v.find(name);
    if (!p || isArray(*p)) return def;
    const Value& x = std::get<Value>(*p);
    return typeOf(x) == ValueType::Number ? static_cast<int>(numberOf(x).toInt64()) : def;
}
// The text comes back as stored, with its blanks; condition() trims the name when it uses it.
QString textAt(const VariableSet& v, const QString& name, const QString& def) {
    const Variable* p = v.find(name);
    if (!p || isArray(*p)) return def;
    const Value& x = std::get<Value>(*p);
    return typeOf(x) == ValueType::Text ? textOf(x) : def;
}

Condition numberRange(const QString& field, int od, int doValue) {
    return Condition::range(field, Decimal(od), Decimal(doValue));
}

}  // namespace

// Each part gets its own label and negation before the parts are joined, so a negation turns one
// part and not the whole. With numbers 1 to 5 ticked and the name "abc" ticked and negated, the
// result is: cislo from 1 to 5, and nazev not containing "abc".
Condition FirmyFilter::condition() const {
    std::vector<Condition> items;
    if (cisloOn)
        items.push_back(numberRange(QStringLiteral("cislo"), cisloOd, cisloDo)
                            .labelled(QStringLiteral("Číslo agendy"))
                            .negated(cisloNeg));
    // Trimming happens on the way into the condition, so the field itself keeps what was typed.
    if (nazevOn)
        items.push_back(Condition::contains(QStringLiteral("nazev"), nazev.trimmed())
                            .labelled(QStringLiteral("Název"))
                            .negated(nazevNeg));
    if (obdobiOn)
        items.push_back(numberRange(QStringLiteral("obdobi"), obdobiOd, obdobiDo)
                            .labelled(QStringLiteral("Období"))
                            .negated(obdobiNeg));
    // The list beside the condition chooses the flag value it selects.
    if (archivaceOn)
        items.push_back(Condition::equals(QStringLiteral("zalohovat"), archivaceEntry == 0)
                            .labelled(QStringLiteral("Archivace"))
                            .negated(archivaceNeg));
    // The entry can come from a settings file and hold any number, so it is clamped before it is
    // used as an index: 7 becomes 2 and gives "N", -1 becomes 0 and gives "J".
    if (typOn) {
        // The order must match the entries of typEntry: 0 is "J", 1 is "P", 2 is "N".
        static const char* const codes[] = {"J", "P", "N"};
        items.push_back(Condition::equals(QStringLiteral("typuc"),
                                          QString::fromLatin1(codes[qBound(0, typEntry, 2)]))
                            .labelled(QStringLiteral("Typ agendy"))
                            .negated(typNeg));
    }
    // Entry 0 asks for true and any other number for false, so no clamping is needed. Entry 1 with
    // the negation on selects the rows where the flag is true again.
    if (aktualizaceOn)
        items.push_back(Condition::equals(QStringLiteral("aktualizace"), aktualizaceEntry == 0)
                            .labelled(QStringLiteral("Aktualizace"))
                            .negated(aktualizaceNeg));
    if (items.empty()) return {};
    return Condition::all(std::move(items));
}

// The defaults given here replace the initial values of the struct, so the two places have to
// agree.
FirmyFilter FirmyFilter::load() {
    VariableSet v;
    v.read(settingsFile(QStringLiteral("firmyf")));
    FirmyFilter f;
    f.cisloOn = logicalAt(v, QStringLiteral("pm_cislo"), false);
    f.cisloNeg = logicalAt(v, QStringLiteral("pm_negcislo"), false);
    f.cisloOd = numberAt(v, QStringLiteral("pm_cislood"), 0);
    f.cisloDo = numberAt(v, QStringLiteral("pm_cislodo"), 0);
    f.nazevOn = logicalAt(v, QStringLiteral("pm_nazev"), false);
    f.nazevNeg = logicalAt(v, QStringLiteral("pm_negnazev"), false);
    f.nazev = textAt(v, QStringLiteral("pm_nazevtext"), {});
    f.obdobiOn = logicalAt(v, QStringLiteral("pm_obdobi"), false);
    f.obdobiNeg = logicalAt(v, QStringLiteral("pm_negobdobi"), false);
    f.obdobiOd = numberAt(v, QStringLiteral("pm_obdobiod"), 0);
    f.obdobiDo = numberAt(v, QStringLiteral("pm_obdobido"), 0);
    f.archivaceOn = logicalAt(v, QStringLiteral("pm_archivace"), false);
    f.archivaceNeg = logicalAt(v, QStringLiteral("pm_negarchivace"), false);
    // This list starts at 1 while the other two start at 0, as in the struct.
    f.archivaceEntry = numberAt(v, QStringLiteral("pm_archivacevolba"), 1);
    f.typOn = logicalAt(v, QStringLiteral("pm_typ"), false);
    f.typNeg = logicalAt(v, QStringLiteral("pm_negtyp"), false);
    f.typEntry = numberAt(v, QStringLiteral("pm_typvolba"), 0);
    f.aktualizaceOn = logicalAt(v, QStringLiteral("pm_aktualizace"), false);
    f.aktualizaceNeg = logicalAt(v, QStringLiteral("pm_negaktualizace"), false);
    f.aktualizaceEntry = numberAt(v, QStringLiteral("pm_aktualizacevolba"), 0);
    f.trvale = logicalAt(v, QStringLiteral("pm_trvale"), false);
    return f;
}

// Inputs of unticked conditions are saved too, so ticking one later brings back its last values.
// Whole numbers are wrapped in Decimal to be stored as numbers, the type numberAt asks for.
void FirmyFilter::save() const {
    VariableSet v;
    v.set(QStringLiteral("pm_cislo"), Value(cisloOn));
    v.set(QStringLiteral("pm_negcislo"), Value(cisloNeg));
    v.set(QStringLiteral("pm_cislood"), Value(Decimal(cisloOd)));
    v.set(QStringLiteral("pm_cislodo"), Value(Decimal(cisloDo)));
    v.set(QStringLiteral("pm_nazev"), Value(nazevOn));
    v.set(QStringLiteral("pm_negnazev"), Value(nazevNeg));
    v.set(QStringLiteral("pm_nazevtext"), Value(nazev));
    v.set(QStringLiteral("pm_obdobi"), Value(obdobiOn));
    v.set(QStringLiteral("pm_negobdobi"), Value(obdobiNeg));
    v.set(QStringLiteral("pm_obdobiod"), Value(Decimal(obdobiOd)));
    v.set(QStringLiteral("pm_obdobido"), Value(Decimal(obdobiDo)));
    v.set(QStringLiteral("pm_archivace"), Value(archivaceOn));
    v.set(QStringLiteral("pm_negarchivace"), Value(archivaceNeg));
    v.set(QStringLiteral("pm_archivacevolba"), Value(Decimal(archivaceEntry)));
    v.set(QStringLiteral("pm_typ"), Value(typOn));
    v.set(QStringLiteral("pm_negtyp"), Value(typNeg));
    v.set(QStringLiteral("pm_typvolba"), Value(Decimal(typEntry)));
    v.set(QStringLiteral("pm_aktualizace"), Value(aktualizaceOn));
    v.set(QStringLiteral("pm_negaktualizace"), Value(aktualizaceNeg));
    v.set(QStringLiteral("pm_aktualizacevolba"), Value(Decimal(aktualizaceEntry)));
    v.set(QStringLiteral("pm_trvale"), Value(trvale));
    v.write(settingsFile(QStringLiteral("firmyf")));
}

FirmySettings FirmySettings::load() {
    FirmySettings s;
    VariableSet v;
    v.read(settingsFile(QStringLiteral("firmy")));
    s.hledsel = numberAt(v, QStringLiteral("pm_hledsel"), 1);
    // Only 1 and 2 are valid, so a stored 0 or 3 becomes 1.
    if (s.hledsel != 2) s.hledsel = 1;
    // The current member value serves as the default, which leaves "cislo" defined in one place,
    // the header.
    s.selorder = textAt(v, QStringLiteral("pm_selorder"), s.selorder);
    // A stored value that can't be turned back into a condition gives an empty one, so the list
    // opens without a filter.
    if (const Variable* p = v.find(QStringLiteral("pm_selfilter")); p && !isArray(*p))
        s.selfilter = fromValue(std::get<Value>(*p)).value_or(Condition());
    s.permanentfilter = logicalAt(v, QStringLiteral("pm_permanentfilter"), false);
    return s;
}

// The filter goes through toValue because load() reads it back with fromValue; the other settings
// are plain values.
void FirmySettings::save() const {
    VariableSet v;
    v.set(QStringLiteral("pm_hledsel"), Value(Decimal(hledsel)));
    v.set(QStringLiteral("pm_selorder"), Value(selorder));
    v.set(QStringLiteral("pm_selfilter"), toValue(selfilter));
    v.set(QStringLiteral("pm_permanentfilter"), Value(permanentfilter));
    v.write(settingsFile(QStringLiteral("firmy")));
}

}  // namespace zelvar::admin
