/*
 * Works out the full name of a settings file and moves values between that file, a window's
 * controls and its property bag. memstanice picks folder and extension for all the methods here,
 * so a save and a restore with the same arguments meet in the same file while the application
 * state stays the same. Saving collects values in a fresh VariableSet and writes it; restoring
 * reads such a set and applies what fits by type. getparametr leaves the controls alone and looks
 * one variable up in two files, opening a parameter window when both lack it.
 */
#include "knih/settings/windowsettings.h"

#include <QDir>
#include <QFile>

#include "knih/core/appstate.h"
#include "knih/core/services.h"
#include "knih/core/text.h"
#include "knih/settings/settingsrules.h"

namespace zelvar::knih {

namespace {

// The extension carries its own dot, because memstanice and copyToLocalFolder append it as it
// stands. ".001" also serves when the main window exists but its p_memstanice is empty.
QString workstationExtension() {
    const MainWindowProps& zelvar = appState().zelvar;
    if (zelvar.exists && !zelvar.p_memstanice.isEmpty()) return zelvar.p_memstanice;
    return QStringLiteral(".001");
}

// Brings a folder to one form so that the tests in memstanice work: "Data\" becomes "Data/" and
// then "Data". A lone "/" is kept, since cutting it would leave an empty path, which means the
// company folder.
QString slashes(const QString& path) {
    QString out = path;
    out.replace(u'\\', u'/');
    while (out.endsWith(u'/') && out.size() > 1) out.chop(1);
    return out;
}

// Expects a single folder name, so "Data/x" does not pass. resolveFolder cuts off the first part
// before asking; memstanice asks about the whole path, which keeps subfolders of Data out of the
// local copy.
bool isDataFolder(const QString& folder) {
    return folder.compare(QLatin1String("Data"), Qt::CaseInsensitive) == 0;
}

// A folder the caller names: absolute as given; relative from the program folder, where
// "Data" in any case is the system folder (the file system here tells case apart).
QString resolveFolder(const QString& folder) {
    if (QDir::isAbsolutePath(folder)) return QDir::cleanPath(folder);
    // Only the part before the first slash is tested, and mid() keeps that slash for the join:
    // "DATA/Tisk" gives "DATA" and "/Tisk", hence dataDir() + "/Tisk". "Database/Tisk" fails the
    // test and goes under the program folder.
    const qsizetype slash = folder.indexOf(u'/');
    const QString first = slash < 0 ? folder : folder.left(slash);
    if (isDataFolder(first)) {
        const QString rest = slash < 0 ? QString() : folder.mid(slash);
        return QDir::cleanPath(appState().dataDir() + rest);
    }
    return QDir::cleanPath(QDir(appState().programDir).filePath(folder));
}

// A log that cannot be opened drops the line without an error, so memstanice still returns its
// file name.
void appendRetryLog(const QString& line) {
    QFile f(QDir(appState().programDir).filePath(QStringLiteral("Error_Retry.log")));
    if (f.open(QIODevice::WriteOnly | QIODevice::Append)) f.write(line.toUtf8());
}

// The copy of this workstation's files of the company into the per-user local folder, made
// once: afterwards the local folder exists and is used alone.
void copyToLocalFolder(const QString& localCompany) {
    const AppState& s = appState();
    const QString source = s.companyDir() + QStringLiteral("/*") + workstationExtension();
    const QString target = localCompany + QStringLiteral("/*.") + kVariableFileExtension;
    const CopyFileHook& copy = settingsHooks().copyFile;
    if (copy)
        copy(source, target);
    else
        plainCopyFile(source, target);
    // Needed even when the copy had nothing to bring over: memstanice takes the existing folder as
    // the sign that the copy was made, and without it would copy and log again on the next call.
    QDir().mkpath(localCompany);
    if (!s.zelvar.p_errorlog.isEmpty()) {
        appendRetryLog(clock().now().toString(QStringLiteral("dd.MM.yyyy hh:mm:ss")) +
                       QStringLiteral(", ") + s.zelvar.p_jmenostanice.trimmed() +
                       QStringLiteral("/klient, MemStanice chybí LocalAppDataPath: ") +
                       localCompany + QStringLiteral("\r\n"));
    }
}

// Selects for both savevariables and restorevariables, so the two must get the same container and
// tag to reach the same controls. An empty tag is a filter too: it takes only controls whose own
// tag is empty. Tag "A" takes those tagged "a" or "A" and leaves untagged ones out.
std::vector<SettingsControl*> baseControls(SettingsContainer* container, const QString& tag) {
    std::vector<SettingsControl*> out;
    for (SettingsControl* c : container->controls()) {
        if (c->controlClass() == ControlClass::other || !c->controlSource().isEmpty()) continue;
        const bool tagged =
            tag.isEmpty() ? c->tag().isEmpty() : c->tag().compare(tag, Qt::CaseInsensitive) == 0;
        if (tagged) out.push_back(c);
    }
    return out;
}

// Goes one level down: the window, then its pages, but not containers inside a page. Tags are
// ignored, so controls that savevariables would leave out for their tag are taken here.
std::vector<SettingsControl*> valueControls(SettingsContainer* root) {
    std::vector<SettingsControl*> out;
    std::vector<SettingsContainer*> containers{root};
    for (SettingsContainer* page : root->pages()) containers.push_back(page);
    for (SettingsContainer* container : containers)
        for (SettingsControl* c : container->controls())
            if (settingsrules::selectableValueControl(*c) && c->controlSource().isEmpty())
                out.push_back(c);
    return out;
}

bool isSearchCombo(const SettingsControl& c) {
    return c.name().compare(QLatin1String("CobHledej"), Qt::CaseInsensitive) == 0;
}

// The search combo keeps its chosen search kind, not the text being typed.
Value storedValueOf(const SettingsControl& c) {
    if (isSearchCombo(c)) return Value{Decimal(c.searchKind())};
    return c.value();
}

// A missing variable, an array or a value of another type leaves the control as it is; a stored
// text "5", for example, is not put into a control holding a number.
void restoreControl(SettingsControl& c, const VariableSet& vars) {
    const Variable* stored = vars.find(settingsrules::controlVariable(c.name()));
    if (!stored || isArray(*stored)) return;
    const Value& v = std::get<Value>(*stored);
    // Has to come before the general type test, because storedValueOf wrote this combo's search
    // kind as a number, whatever type its own value has.
    if (isSearchCombo(c)) {
        if (typeOf(v) == ValueType::Number)
            c.setSearchKind(static_cast<int>(std::get<Decimal>(v).toInt64()));
        return;
    }
    if (typeOf(v) == typeOf(c.value())) c.setValue(v);
}

// Compares types, not values or sizes. The first elements stand for whole arrays, so arrays of 3
// and 5 numbers match; an empty array matches nothing.
bool sameKind(const Variable& a, const Variable& b) {
    const auto* arrayA = std::get_if<VariableArray>(&a);
    const auto* arrayB = std::get_if<VariableArray>(&b);
    if (arrayA && arrayB)
        return !arrayA->elements.empty() && !arrayB->elements.empty() &&
               typeOf(arrayA->elements.front()) == typeOf(arrayB->elements.front());
    if (arrayA || arrayB) return false;
    return typeOf(std::get<Value>(a)) == typeOf(std::get<Value>(b));
}

// `arrays` is true from savevariables and false from savevariablesall, which passes array
// properties over. An entry without a property is skipped and the rest are still saved.
void saveEntries(const QString& list, PropertyBag* properties, bool arrays, VariableSet& vars) {
    if (!properties) return;
    for (const QString& entry : settingsrules::listEntries(list)) {
        const auto value = properties->get(settingsrules::entryProperty(entry));
        if (!value) continue;
        if (const auto* a = std::get_if<VariableArray>(&*value)) {
            if (!arrays || !a->isValid()) continue;
        }
        vars.set(settingsrules::entryVariable(entry), *value);
    }
}

// Sets only properties that already exist, fetching the current value first to compare its kind.
// With `arrays` false, an array on either side skips the entry.
void restoreEntries(const QString& list, PropertyBag* properties, bool arrays,
                    const VariableSet& vars) {
    if (!properties) return;
    for (const QString& entry : settingsrules::listEntries(list)) {
        const Variable* stored = vars.find(settingsrules::entryVariable(entry));
        if (!stored || (!arrays && isArray(*stored))) continue;
        const QString property = settingsrules::entryProperty(entry);
        const auto current = properties->get(property);
        if (!current || (!arrays && isArray(*current))) continue;
        if (sameKind(*current, *stored)) properties->set(property, *stored);
    }
}

}  // namespace

WindowSettings::WindowSettings(QString windowName, SettingsContainer* root, PropertyBag* properties)
    : windowName_(std::move(windowName)), root_(root), properties_(properties) {}

QString WindowSettings::memstanice(const QString& name, const QString& extension,
                                   const QString& path) const {
    const AppState& s = appState();
    const QString fileName = validfilename(name.isEmpty() ? windowName_.toLower() : name);
    QString folder = slashes(path);
    // The name outweighs the caller's path. Because the folder is set before the local test, such
    // a file in a local session lands in the local Data folder itself, beside the company folders.
    if (fileName.toLower().startsWith(QLatin1String("firmy"))) folder = QStringLiteral("Data");

    // A given extension keeps the call out of this branch, so in a local session only workstation
    // files are redirected and "mem" files stay in the shared folders.
    if (s.g_oapplocalsession && extension.isEmpty() && (folder.isEmpty() || isDataFolder(folder))) {
        const QString local = slashes(s.g_localappdatapath);
        const QString localCompany = local + QStringLiteral("/Data/") + s.gs_firma;
        // Only a call for the company folder triggers the copy, and it runs before the name is
        // returned so that the first read can already find the copied files.
        if (folder.isEmpty() && !QDir(localCompany).exists()) copyToLocalFolder(localCompany);
        // The local copies carry lower-case names (the copy lower-cases them), so the local
        // name is lower case too: this file system tells case apart.
        const QString localName = fileName.toLower() + u'.' + kVariableFileExtension;
        if (folder.isEmpty()) return localCompany + u'/' + localName;
        return local + QStringLiteral("/Data/") + localName;
    }

    // An empty folder must not reach resolveFolder, which would turn it into the program folder.
    const QString dir = folder.isEmpty() ? s.companyDir() : resolveFolder(folder);
    const QString suffix = extension.isEmpty() ? workstationExtension() : u'.' + extension;
    return dir + u'/' + fileName + suffix;
}

// The old file is not read first, so variables it held for another tag or page are lost. Pages or
// tags saved separately need different names.
void WindowSettings::savevariables(const QString& name, const QString& extension,
                                   const QString& path, const QString& list, const QString& tag,
                                   SettingsContainer* page) {
    VariableSet vars;
    for (SettingsControl* c : baseControls(page ? page : root_, tag))
        vars.set(settingsrules::controlVariable(c->name()), storedValueOf(*c));
    saveEntries(list, properties_, true, vars);
    vars.write(memstanice(name, extension, path));
}

void WindowSettings::restorevariables(const QString& name, const QString& extension,
                                      const QString& path, const QString& list, const QString& tag,
                                      SettingsContainer* page) {
    VariableSet vars;
    vars.read(memstanice(name, extension, path));
    for (SettingsControl* c : baseControls(page ? page : root_, tag)) restoreControl(*c, vars);
    restoreEntries(list, properties_, true, vars);
}

void WindowSettings::savevariablesall(const QString& name, const QString& extension,
                                      const QString& path, const QString& list) {
    VariableSet vars;
    for (SettingsControl* c : valueControls(root_))
        vars.set(settingsrules::controlVariable(c->name()), storedValueOf(*c));
    saveEntries(list, properties_, false, vars);
    vars.write(memstanice(name, extension, path));
}

void WindowSettings::restorevariablesall(const QString& name, const QString& extension,
                                         const QString& path, const QString& list) {
    VariableSet vars;
    vars.read(memstanice(name, extension, path));
    for (SettingsControl* c : valueControls(root_)) restoreControl(*c, vars);
    restoreEntries(list, properties_, false, vars);
}

Value WindowSettings::getparametr(const QString& file, const QString& variable,
                                  const std::optional<ParameterWindowCall>& initform,
                                  const Value& defaultValue) const {
    auto lookup = [&]() -> std::optional<Value> {
        VariableSet vars;
        // The company file is read second into the same set so that its values win. Naming its
        // extension makes memstanice return the shared file even in a local session.
        vars.read(memstanice(file));
        vars.read(memstanice(file, kVariableFileExtension));
        const Variable* v = vars.find(variable);
        if (!v) return std::nullopt;
        // An array named without an index stands for its first element.
        if (const auto* a = std::get_if<VariableArray>(v)) return a->elements.front();
        return std::get<Value>(*v);
    };
    if (auto v = lookup()) return *v;
    // The second lookup follows as soon as the hook returns, so the window must have written its
    // files by then. It reads both files afresh; there is no further attempt.
    if (const ParameterWindowHook& open = settingsHooks().openParameterWindow) {
        const ParameterWindowCall call =
            initform ? *initform : ParameterWindowCall{file, {QStringLiteral("INITULOZ")}};
        open(call.window, call.arguments);
        if (auto v = lookup()) return *v;
    }
    return defaultValue;
}

}  // namespace zelvar::knih
