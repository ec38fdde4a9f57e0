// What the navigation tree, the tile desktop and the toolbar read of the open company and the
// main window, the argument lists they hand to the windows they open (fixed values, or the
// company folder as it is at the moment of the click), and the windows they open or bring
// forward through the window registry (`activateform`).
#pragma once

#include <QList>
#include <QString>
#include <functional>

#include "knih/ui/logic/windowargs.h"

namespace zelvar::shell::desktop {

// The open company and the main window's outside programs, as the tree and desktop test them.
struct CompanyContext {
    QString firma = QStringLiteral("1");  // gs_firma
    QString letters;                      // g_firmoduly
    bool sqlMode = false;                 // g_sqlverze
    // The company folder holds the marker LblPuvykazy_prispevkove_zakladni.
    bool prispevkoveMarker = false;
    QString ostrevPath;  // p_ostrevpath: folder of the financial-analysis program, or empty
    QString pkkbPath;    // p_pkkbpath: folder of the bank's direct-channel client, or empty

    // The agenda letter is one of the company's (any case).
    bool has(QChar letter) const;

    // From the process state and the company folder; the outside program folders are given.
    static CompanyContext current(const QString& ostrevPath = {}, const QString& pkkbPath = {});
};

// The marker file in the company folder that adds the statements of contributory organisations.
inline const QString kPrispevkoveMarker = QStringLiteral("LblPuvykazy_prispevkove_zakladni");

// One argument of a window opened by a node or a tile: a value, or the company folder
// ("data\" + number + "\") taken when the window opens.
struct OpenArg {
    enum Kind { Literal, CompanyFolder };
    Kind kind = Literal;
    knih::WindowArg value;

    OpenArg(const knih::WindowArg& v) : value(v) {}
    OpenArg(const char* text) : value(text) {}
    OpenArg(bool logical) : value(logical) {}
    static OpenArg companyFolder() {
        OpenArg a{QString()};
        a.kind = CompanyFolder;
        return a;
    }
};
using ArgList = QList<OpenArg>;

// "data\3\" for company 3.
QString companyFolderArgument(const QString& firma);
knih::WindowArgs evaluateArgs(const ArgList& args, const QString& firma);

// The window registry as the shell's desktop parts use it.
class DesktopWindows {
public:
    virtual ~DesktopWindows() = default;
    virtual bool isOpen(const QString& name) const = 0;
    // Brings the open window of that name forward; false when none is open.
    virtual bool bringToFront(const QString& name) = 0;
    // Brings forward the open list window of that name whose book (`p_source`) is `source`
    // (any case); false when there is none.
    virtual bool bringListToFront(const QString& name, const QString& source) = 0;
    virtual knih::WindowResult open(const QString& name, const knih::WindowArgs& args) = 0;
};

// `activateform` of the main window: for `faktury` and `objednavky` the open list of that
// kind ("FakVyst", "fakprij", ...) comes forward, otherwise the window opens with `args`;
// any other window comes forward when open and opens with `args` when not.
void activateform(DesktopWindows& windows, const QString& name, const QString& kind,
                  const knih::WindowArgs& args);

// What the desktop parts need of the program around them.
struct DesktopHooks {
    // The open company now; unset: CompanyContext::current().
    std::function<CompanyContext()> company;
    // Opens the program's help at a topic.
    std::function<void(const QString& topic)> help;

    CompanyContext companyNow() const { return company ? company() : CompanyContext::current(); }
    void showHelp(const QString& topic) const {
        if (help) help(topic);
    }
};

// The bank's direct-channel client PkKB.exe in its folder, or its help topic when it is not
// installed.
void startPrimyKanalKB(const CompanyContext& company, const DesktopHooks& hooks);
inline const QString kPrimyKanalTopic = QStringLiteral("Přímý kanál KB");

// Opens the law collection's home page in the browser (SBIRKA_ZAKONU_URL when it names a
// secure address).
void openSbirkaZakonu();

}  // namespace zelvar::shell::desktop
