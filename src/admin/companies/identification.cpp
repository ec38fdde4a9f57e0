/*
 * Keeps the identification record of a company: reads and writes the variable file in the
 * company's folder, checks the numbers, and ties the company to others with the same identity
 * through a shared guid. One table of names and member pointers drives the reading, the writing
 * and the form copy, so the three handle the same text fields. open() has to run before ulozit(),
 * because it remembers the ico and dic as read, and saving compares against them to decide whether
 * a new guid is needed. With the parametry hook present, saving also stores a company-wide copy,
 * which open() uses only for a company that has no file yet.
 */
#include "admin/companies/identification.h"

#include <QDir>
#include <QFileInfo>

#include "admin/companies/companyregister.h"
#include "knih/core/appstate.h"
#include "knih/core/guid.h"
#include "knih/core/services.h"
#include "knih/data/dataset.h"
#include "knih/settings/controls.h"
#include "knih/settings/variables.h"
#include "knih/settings/windowsettings.h"

namespace zelvar::admin {

using namespace zelvar::knih;

namespace {

// The same base name serves the company file, the workstation file and the form copy, so changing
// it would cut off the data already saved.
const QString kFile = QStringLiteral("uzivatel");

// The text values in the order of the record, with their variable stems.
struct Field {
    const char* stem;  // p_<stem>u; the control of the company-wide copy is Txt<Stem>
    const char* control;
    // A pointer to member lets one loop reach the field in whichever record it is given.
    QString Identifikace::*member;
};
// platce is missing here because it is a logical, and logocesta because it is handled separately;
// the logo path is therefore not part of the company-wide copy. Both are written by their own
// lines in ulozit.
const Field kFields[] = {
    {"adresa1", "Adresa1", &Identifikace::adresa1},
    {"adresa2", "Adresa2", &Identifikace::adresa2},
    {"adresa3", "Adresa3", &Identifikace::adresa3},
    {"psc", "Psc", &Identifikace::psc},
    {"adresa4", "Adresa4", &Identifikace::adresa4},
    {"ico", "Ico", &Identifikace::ico},
    {"dic", "Dic", &Identifikace::dic},
    {"telefon", "Telefon", &Identifikace::telefon},
    {"fax", "Fax", &Identifikace::fax},
    {"mobil", "Mobil", &Identifikace::mobil},
    {"mail", "Mail", &Identifikace::mail},
    {"www", "www", &Identifikace::www},
    {"datovaschranka", "DatovaSchranka", &Identifikace::datovaschranka},
    {"nazbanky", "Nazbanky", &Identifikace::nazbanky},
    {"cisuctu", "Cisuctu", &Identifikace::cisuctu},
    {"kodbanky", "Kodbanky", &Identifikace::kodbanky},
    {"iban", "IBAN", &Identifikace::iban},
    {"bic", "BIC", &Identifikace::bic},
    {"registr1", "Registr1", &Identifikace::registr1},
    {"registr2", "Registr2", &Identifikace::registr2},
    {"gln", "GLN", &Identifikace::gln},
    {"guid", "GUID", &Identifikace::guid},
};

// The stem "adresa1" gives "p_adresa1u".
QString variableName(const char* stem) { return QStringLiteral("p_") + QLatin1String(stem) + u'u'; }

QString companyFile(int cislo) {
    return QDir(CompanyRegister::companyFolder(cislo)).filePath(kFile + QStringLiteral(".mem"));
}

// There is no test of the type, only of presence and of an array; a missing variable gives an
// empty text.
QString textOfVar(const VariableSet& v, const QString& name) {
    const Variable* p = v.find(name);
    if (!p || isArray(*p)) return {};
    return textOf(std::get<Value>(*p));
}

// The record's controls as the settings stores see them, for the company-wide copy.
class Control : public SettingsControl {
public:
    // The control doesn't own the value it points to, which must stay at the same address for as
    // long as the control is used.
    Control(QString name, ControlClass cls, Value* target)
        : name_(std::move(name)), cls_(cls), v_(target) {}
    QString name() const override { return name_; }
    ControlClass controlClass() const override { return cls_; }
    Value value() const override { return *v_; }
    void setValue(const Value& v) override { *v_ = v; }

private:
    QString name_;
    ControlClass cls_;
    Value* v_;
};

// Stands between the record and the settings store. Restored values land in values_ and reach the
// record only through apply(), so a restore that fails halfway leaves the record as it was.
class Form : public SettingsContainer {
public:
    explicit Form(Identifikace& r) : record_(r) {
        // Needed for correctness, not for speed: the controls keep addresses of the elements, and
        // a vector that grew would move them and leave those pointers dangling. The 22 text fields
        // and platce make 23 places; another value pushed below needs a place here too.
        values_.reserve(std::size(kFields) + 1);
        values_.push_back(Value(r.platce));
        controls_.push_back(std::make_unique<Control>(QStringLiteral("ChbPlatce"),
                                                      ControlClass::chbox, &values_.back()));
        for (const Field& f : kFields) {
            values_.push_back(Value(r.*f.member));
            controls_.push_back(
                std::make_unique<Control>(QStringLiteral("Txt") + QLatin1String(f.control),
                                          ControlClass::txtbox, &values_.back()));
        }
    }
    QString name() const override { return kFile; }
    // The pointers belong to the form and are valid only while it lives.
    std::vector<SettingsControl*> controls() const override {
        std::vector<SettingsControl*> out;
        for (const auto& c : controls_) out.push_back(c.get());
        return out;
    }
    // Back into the record.
    void apply() {
        // Position 0 is platce because the constructor pushes it first; the texts follow from 1 in
        // table order. Both loops have to keep that order.
        record_.platce = logicalOf(values_[0]);
        int i = 1;
        for (const Field& f : kFields) record_.*f.member = textOf(values_[i++]);
    }

private:
    Identifikace& record_;
    std::vector<Value> values_;
    std::vector<std::unique_ptr<Control>> controls_;
};

// Writes `relative` only when the result is true.
bool insideProgram(const QString& path, QString* relative) {
    const QString program = QDir(appState().programDir).canonicalPath();
    const QString file = QFileInfo(path).absoluteFilePath();
    // The canonical path resolves links but is empty for a file that doesn't exist; the cleaned
    // absolute path then takes its place.
    const QString canonical = QFileInfo(file).canonicalFilePath();
    const QString p = canonical.isEmpty() ? QDir::cleanPath(file) : canonical;
    // The added slash keeps a neighbouring folder out: with the program in /app, the file
    // /app2/logo.bmp is not inside. An empty program path is refused first, since the prefix would
    // then be a bare slash.
    if (program.isEmpty() || !p.startsWith(program + u'/')) return false;
    *relative = p.mid(program.size() + 1);
    return true;
}

}  // namespace

// An empty number passes, so the field may be left blank. Otherwise the first seven digits are
// weighted 8 down to 2 and the sum modulo 11 gives the eighth. For 1234567 the sum is 112, the
// remainder 2 and the check digit 11 - 2 = 9, so 12345679 passes and 12345678 fails.
bool icoValid(const QString& ico) {
    const QString t = ico.trimmed();
    if (t.isEmpty()) return true;
    if (t.size() != 8) return false;
    int sum = 0;
    for (int i = 0; i < 7; ++i) {
        if (!t.at(i).isDigit()) return false;
        sum += t.at(i).digitValue() * (8 - i);
    }
    if (!t.at(7).isDigit()) return false;
    const int r = sum % 11;
    // Remainders 0 and 1 need their own answers, because 11 - r would give 11 and 10, which aren't
    // single digits.
    const int check = r == 0 ? 1 : r == 1 ? 0 : 11 - r;
    return t.at(7).digitValue() == check;
}

// The standard modulo 97 test, which checks the form and the check digits but not whether the
// account exists. Empty passes here as well.
bool ibanValid(const QString& iban) {
    QString t = iban;
    t.remove(u' ');
    t = t.toUpper();
    if (t.isEmpty()) return true;
    if (t.size() < 5 || t.size() > 34) return false;
    // The country code and the check digits go to the end before the remainder is taken.
    const QString moved = t.mid(4) + t.left(4);
    int rest = 0;
    for (QChar c : moved) {
        int v;
        if (c.isDigit())
            v = c.digitValue();
        else if (c >= u'A' && c <= u'Z')
            v = c.unicode() - u'A' + 10;
        else
            return false;
        // A letter stands for two digits and shifts the remainder by 100, a digit by 10. G is 16
        // and B is 11, so "GB" gives 16 and then 1611 % 97 = 59. Reducing at each step keeps the
        // number below 10000, where the whole number wouldn't fit an int.
        rest = v >= 10 ? (rest * 100 + v) % 97 : (rest * 10 + v) % 97;
    }
    return rest == 1;
}

bool hasIdentifikace(int cislo) { return QFileInfo::exists(companyFile(cislo)); }

// Variables that are absent leave their text empty, and platce keeps its initial value unless a
// logical is stored.
Identifikace readIdentifikace(int cislo) {
    Identifikace r;
    VariableSet v;
    v.read(companyFile(cislo));
    for (const Field& f : kFields) r.*f.member = textOfVar(v, variableName(f.stem));
    if (const Variable* p = v.find(QStringLiteral("p_dphu"));
        p && !isArray(*p) && typeOf(std::get<Value>(*p)) == ValueType::Logical)
        r.platce = logicalOf(std::get<Value>(*p));
    r.logocesta = textOfVar(v, QStringLiteral("p_logocestau"));
    return r;
}

IdentifikaceLogic::IdentifikaceLogic(CompanySwitchHooks& hooks) : hooks_(hooks) {}

// Fills the values from the company's file or, for a company without one, from the company-wide
// copy.
void IdentifikaceLogic::open() {
    const QString proposal = generateGuid();
    const int cislo = CompanyRegister::currentNumber();
    existed_ = hasIdentifikace(cislo);
    values = existed_ ? readIdentifikace(cislo) : Identifikace();
    VariableSet station;
    station.read(WindowSettings(kFile, nullptr, nullptr).memstanice());
    // The branch belongs to the workstation and not to the company, so it comes from another file.
    pobocka = textOfVar(station, QStringLiteral("pm_pobocka"));
    icoRead_ = values.ico.trimmed();
    dicRead_ = values.dic.trimmed();
    if (!existed_ && settingsHooks().parametry) {
        Form form(values);
        WindowSettings ws(kFile, &form, nullptr);
        // If the restore throws, apply() isn't reached and the empty record stays.
        try {
            if (logicalOf(
                    ws.saverestorevariablesxml(QStringLiteral("RESTORE_FORM_AGENDA"), {}, kFile)))
                form.apply();
        } catch (const std::exception&) {
            // An unreadable copy restores nothing.
        }
        // Taken again because the copy may have brought in an ico and a dic; without this the
        // first save would see them as changed and derive another guid.
        icoRead_ = values.ico.trimmed();
        dicRead_ = values.dic.trimmed();
    }
    // Comes after the restore, so a guid from the file or the copy wins over the proposed one.
    if (values.guid.trimmed().isEmpty()) values.guid = proposal;
}

// Looks for another company with the same ico and dic and takes over its guid; without one, the
// freshly generated guid is used. The result goes to the register and to values.guid, and the
// company file gets it when ulozit writes it.
void IdentifikaceLogic::rederiveSubject() {
    const QString old = values.guid.trimmed();
    QString result = generateGuid();
    const int current = CompanyRegister::currentNumber();
    const QString ico = values.ico.trimmed();
    const QString dic = values.dic.trimmed();
    CompanyRegister reg;
    // When the register can't be opened, the fresh guid is still used.
    if (!reg.open()) {
        Cursor& f = reg.cursor();
        // A separate first pass finds the current row, because the second skips it and stops at
        // the first match.
        std::optional<qint64> currentRow;
        for (bool ok = f.first(); ok && !f.atEnd(); ok = f.next())
            if (f.number(QStringLiteral("cislo")).toInt64() == current) currentRow = f.recno();
        bool adopted = false;
        for (bool ok = f.first(); ok && !f.atEnd() && !adopted; ok = f.next()) {
            const int n = static_cast<int>(f.number(QStringLiteral("cislo")).toInt64());
            if (n == current) continue;
            const Identifikace other = readIdentifikace(n);
            if (other.guid.trimmed().isEmpty() || other.ico.trimmed() != ico ||
                other.dic.trimmed() != dic)
                continue;
            result = other.guid.trimmed();
            // The other company's register row is brought into line with the guid in its own file.
            if (f.text(QStringLiteral("subjekt_guid")) != result)
                f.set(QStringLiteral("subjekt_guid"), result);
            adopted = true;
        }
        if (currentRow && f.goTo(*currentRow) && f.text(QStringLiteral("subjekt_guid")) != result)
            f.set(QStringLiteral("subjekt_guid"), result);
        // One commit covers the current row and the matching one.
        const CommitResult r = commitAskingOverwrite(f);
        if (!r.ok() && !r.error.message.isEmpty()) messages().info(r.error.message);
    }
    values.guid = result;
    // With no earlier guid, or the same one, no device row needs moving.
    if (old.isEmpty() || old == result) return;
    DataSet set;
    auto z = set.use(QStringLiteral("zarizeni"));
    if (!z) return;
    Cursor& c = *z.value();
    // Device rows follow from the old guid to the new one; otherwise they would stay tied to a
    // guid this company no longer uses.
    for (bool ok = c.first(); ok && !c.atEnd(); ok = c.next())
        if (c.text(QStringLiteral("subjekt_guid")) == old)
            c.set(QStringLiteral("subjekt_guid"), result);
    const CommitResult r = commitAskingOverwrite(c);
    if (!r.ok() && !r.error.message.isEmpty()) messages().info(r.error.message);
}

// The guid is settled first, because the company file written below contains it.
bool IdentifikaceLogic::ulozit() {
    // A changed dic is enough by itself, while a changed ico counts only if the hook reports a
    // number above 0. Both sides are trimmed, so added blanks aren't a change.
    if (values.dic.trimmed() != dicRead_ ||
        (values.ico.trimmed() != icoRead_ && hooks_.prenosnyTerminalStanic() > 0))
        rederiveSubject();
    // A number that fails its check brings a message only; the save goes on.
    if (!icoValid(values.ico)) messages().info(kTextIcoChybne);
    if (!ibanValid(values.iban)) messages().info(kTextIbanChybny);

    // A path inside the program folder is shortened, so /app/img/l.png with the program in /app
    // becomes img/l.png. One outside is reported but kept, and a relative one stays as it is.
    QString logo = values.logocesta.trimmed();
    if (!logo.isEmpty() && !QFileInfo(logo).isRelative()) {
        QString relative;
        if (insideProgram(logo, &relative))
            logo = relative;
        else
            messages().info(kTextLogoMimo, kTitleWarning);
    }
    values.logocesta = logo;

    // The running program takes over the new values at once. A blank first address line leaves
    // g_firnazev as it was.
    appState().gf_platce = values.platce;
    if (!values.adresa1.trimmed().isEmpty()) appState().g_firnazev = values.adresa1.trimmed();

    VariableSet file;
    for (const Field& f : kFields) file.set(variableName(f.stem), Value(values.*f.member));
    file.set(QStringLiteral("p_dphu"), Value(values.platce));
    file.set(QStringLiteral("p_logocestau"), Value(values.logocesta));
    VariableSet station;
    const QString stationFile = WindowSettings(kFile, nullptr, nullptr).memstanice();
    // The workstation file is read before it is written, so its other variables survive; the
    // company file is built anew from the record.
    station.read(stationFile);
    station.set(QStringLiteral("pm_pobocka"), Value(pobocka));
    try {
        file.write(companyFile(CompanyRegister::currentNumber()));
        station.write(stationFile);
        if (settingsHooks().parametry) {
            // The form needs a record it may change, so it gets a copy and the edited values stay
            // out of its reach.
            Identifikace copy = values;
            Form form(copy);
            WindowSettings(kFile, &form, nullptr)
                .saverestorevariablesxml(QStringLiteral("SAVE_FORM_AGENDA"), {}, kFile);
        }
    } catch (const std::exception& e) {
        // The remembered ico and dic stay as they were after a failure, so the next attempt
        // compares with the same values.
        messages().info(QStringLiteral("Identifikaci firmy se nepodařilo uložit: ") +
                        QString::fromUtf8(e.what()));
        return false;
    }
    hooks_.nastavsubjekt();
    existed_ = true;
    // The saved numbers become the new basis, so saving again without a change keeps the guid.
    icoRead_ = values.ico.trimmed();
    dicRead_ = values.dic.trimmed();
    return true;
}

// The extension is compared in lower case and as a whole entry of the list. The path is stored as
// given; ulozit shortens it later.
bool IdentifikaceLogic::chooseLogo(const QString& path) {
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext.isEmpty() || !kLogoExtensions.split(u';').contains(ext)) {
        QString list = kLogoExtensions;
        list.replace(u';', QStringLiteral(", "));
        messages().info(kTextLogoPripona + list, QStringLiteral("Upozornění"));
        return false;
    }
    values.logocesta = path;
    return true;
}

// Asks only when there is a path to remove, and the removal reaches the file with the next save.
void IdentifikaceLogic::zrusitLogo() {
    if (values.logocesta.trimmed().isEmpty()) return;
    if (messages().ask(kTextZrusitLogo, kTitleQuestion, true)) values.logocesta.clear();
}

// A relative path is resolved against the program folder, the reverse of the shortening in ulozit.
// Without a path, the company folder is searched in the order given; the first two names differ
// only in case, which matters on file systems that tell them apart.
QString IdentifikaceLogic::logoPreview() const {
    const QString logo = values.logocesta.trimmed();
    if (!logo.isEmpty())
        return QFileInfo(logo).isRelative() ? QDir(appState().programDir).filePath(logo) : logo;
    const QDir company(CompanyRegister::companyFolder(CompanyRegister::currentNumber()));
    for (const char* name : {"Logom.bmp", "LogoM.bmp", "Logov.bmp"})
        if (QFileInfo::exists(company.filePath(QLatin1String(name))))
            return company.filePath(QLatin1String(name));
    return {};
}

// All five fields are replaced, even by empty texts, so parts of two accounts don't mix.
void IdentifikaceLogic::takeBank(const QString& nazev, const QString& cislouctu,
                                 const QString& kodbanky, const QString& iban, const QString& bic) {
    values.nazbanky = nazev;
    values.cisuctu = cislouctu;
    values.kodbanky = kodbanky;
    values.iban = iban;
    values.bic = bic;
}

// Opens and saves in one go without a dialog, so a company that had no file gets one with a guid.
bool identifikaceInituloz(CompanySwitchHooks& hooks) {
    IdentifikaceLogic l(hooks);
    l.open();
    return l.ulozit();
}

}  // namespace zelvar::admin
