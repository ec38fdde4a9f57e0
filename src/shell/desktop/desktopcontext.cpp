/*
 * Gathers the open company's facts from the global application state and its folder, and opens the
 * windows, programs and web page that the desktop parts ask for. A CompanyContext is a snapshot,
 * so later changes show only when it is taken again. activateform prefers a window already open
 * and hands over the evaluated arguments only when it has to open one.
 */
#include "shell/desktop/desktopcontext.h"

#include <QDir>
#include <QFileInfo>

#include "knih/core/appstate.h"
#include "knih/core/services.h"
#include "knih/settings/zelvarcfg.h"
#include "knih/ui/logic/baseops.h"

namespace zelvar::shell::desktop {

bool CompanyContext::has(QChar letter) const {
    return letters.contains(letter, Qt::CaseInsensitive);
}

CompanyContext CompanyContext::current(const QString& ostrevPath, const QString& pkkbPath) {
    const knih::AppState& s = knih::appState();
    CompanyContext c;
    c.firma = s.gs_firma.trimmed();
    c.letters = s.g_firmoduly;
    c.sqlMode = s.g_sqlverze;
    c.prispevkoveMarker = QFileInfo::exists(QDir(s.companyDir()).filePath(kPrispevkoveMarker));
    c.ostrevPath = ostrevPath;
    c.pkkbPath = pkkbPath;
    return c;
}

QString companyFolderArgument(const QString& firma) {
    return QStringLiteral("data\\") + firma.trimmed() + QStringLiteral("\\");
}

knih::WindowArgs evaluateArgs(const ArgList& args, const QString& firma) {
    knih::WindowArgs out;
    for (const OpenArg& a : args)
        out << (a.kind == OpenArg::CompanyFolder ? knih::WindowArg(companyFolderArgument(firma))
                                                 : a.value);
    return out;
}

// The two-book windows are matched by kind as well as by name: with only a "fakprij" list open, a
// call for "faktury" with kind "FakVyst" finds no match and opens another window. When a window
// comes forward instead, args go unused.
void activateform(DesktopWindows& windows, const QString& name, const QString& kind,
                  const knih::WindowArgs& args) {
    const bool twoBooks = name.compare(QLatin1String("faktury"), Qt::CaseInsensitive) == 0 ||
                          name.compare(QLatin1String("objednavky"), Qt::CaseInsensitive) == 0;
    if (twoBooks) {
        if (windows.bringListToFront(name, kind.toLower())) return;
    } else if (windows.bringToFront(name)) {
        return;
    }
    windows.open(name, args);
}

void startPrimyKanalKB(const CompanyContext& company, const DesktopHooks& hooks) {
    if (company.pkkbPath.trimmed().isEmpty()) {
        hooks.showHelp(kPrimyKanalTopic);
        return;
    }
    knih::shell().open(QDir(company.pkkbPath.trimmed()).filePath(QStringLiteral("PkKB.exe")), {},
                       company.pkkbPath.trimmed(), false);
}

void openSbirkaZakonu() {
    // The configuration gives its values in upper case; the site's addresses are lower case.
    QString base =
        knih::uzivatelconfig(QStringLiteral("SBIRKA_ZAKONU_URL"), 1, knih::kLawCollectionBase)
            .trimmed()
            .toLower();
    // This test is case-sensitive and so relies on the lowering above. A value that begins any
    // other way, an empty one included, gives way to the built-in base.
    if (!base.startsWith(QLatin1String("https://"))) base = knih::kLawCollectionBase;
    while (base.endsWith(QLatin1Char('/'))) base.chop(1);
    knih::shell().open(knih::sbirkazakonuAddress(base, {}), {}, {}, false);
}

}  // namespace zelvar::shell::desktop
