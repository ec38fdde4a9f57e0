/*
 * Keeps the fixed table of toolbar buttons, decides which of them a company sees and carries out
 * their clicks. A click arrives as a name, is looked up in the table and is then dispatched on the
 * table's own spelling to a window, a hook, the shell or the application object. The table and the
 * dispatch are tied together only by these names, so a button renamed in one place must be renamed
 * in the other, or its click does nothing.
 */
#include "shell/desktop/toolbar.h"

#include "knih/core/appstate.h"
#include "knih/core/services.h"
#include "shell/emwwwsettings.h"
#include "shell/qvrapp.h"

namespace zelvar::shell::desktop {

namespace {

ToolbarButton button(const char* name, const char* caption, const char* picture,
                     const char* tooltip, ButtonShown shown = ButtonShown::Always) {
    // The literals hold accented Czech letters in names, captions and picture names alike, so they
    // are decoded as UTF-8.
    return {QString::fromUtf8(name), QString::fromUtf8(caption), QString::fromUtf8(picture),
            QString::fromUtf8(tooltip), shown};
}

std::vector<ToolbarButton> buildButtons() {
    return {
        button("CmdFirma", "Firma", "firma", "Definice a výběr účetní agendy"),
        button("Command1", "Adresář", "telefon", "Seznam adres zvolené účetní agendy"),
        button("CmdCRM", "CRM", "texty", "Seznam úkolů", ButtonShown::Crm),
        button("CmdÚkoly", "Úkoly", "texty", "Seznam úkolů", ButtonShown::Ukoly),
        button("Command3", "Oblíbené", "oblíbené", "Plocha oblíbených ikon"),
        button("Command4", "Kalkulátor", "kalkulačka", "Kalkulačka"),
        button("CmdCloud", "Cloud", "zelvar-online",
               "Synchronizace dokladů s cloudovou aplikací Zelvar-online"),
        button("Command5", "Manažer", "graf", "Manažerská nadstavba"),
        button("CmdEShop", "E-Shop", "eshop", "Synchronizace dat s e-shopy", ButtonShown::EShop),
        button("Command9", "www", "web", "Odkaz na hlavní stránku www"),
        button("ComPodpora", "Podpora", "www_zelvar",
               "Kontaktní formulář, zpravodaj, řešení nejčastějších problémů"),
        button("CmdMail", "e-mail", "email", "e-mail na centrální zastoupení"),
        button("CmdHledat", "Hledat", "hledat",
               "Hledání textu v prvotních dokladech, adresách a položkách katalogu"),
        button("CmdNápověda", "Nápověda", "help", "Nápověda k programu ZELVAR"),
        button("CmdKonec", "Konec", "konec", "Ukončení programu (Alt+F4)"),
    };
}

}  // namespace

const std::vector<ToolbarButton>& toolbarButtons() {
    // Built on the first call and constant afterwards, which is why findButton can hand out
    // pointers into it.
    static const std::vector<ToolbarButton> buttons = buildButtons();
    return buttons;
}

// Ignores case and returns a pointer into the shared table, which the caller must not delete; null
// when no name matches.
const ToolbarButton* findButton(const QString& name) {
    for (const ToolbarButton& b : toolbarButtons())
        if (b.name.compare(name, Qt::CaseInsensitive) == 0) return &b;
    return nullptr;
}

bool buttonShown(const ToolbarButton& button, const CompanyContext& company) {
    // One agenda character decides each conditional button: a company that has '9' but not 'C'
    // gets E-Shop and no CRM.
    switch (button.shown) {
        case ButtonShown::Always:
            return true;
        case ButtonShown::Crm:
            return company.has(QLatin1Char('C'));
        case ButtonShown::Ukoly:
            return company.has(QLatin1Char('1'));
        case ButtonShown::EShop:
            return company.has(QLatin1Char('9'));
    }
    // Reached only by a value outside the enumeration; such a button stays hidden.
    return false;
}

ToolbarActions::ToolbarActions(DesktopWindows& windows, Hooks hooks)
    : windows_(windows), hooks_(std::move(hooks)) {}

void ToolbarActions::reactivateOrOpen(const QString& window, const knih::WindowArgs& args) {
    // The arguments matter only when a window is opened; one that is merely brought to the front
    // never receives them.
    if (!windows_.bringToFront(window)) windows_.open(window, args);
}

void ToolbarActions::emwww(const QString& kind, const QString& address, const QString& whose) {
    // A hook that is set takes the call over completely; with neither hook nor application object
    // the request is dropped silently.
    if (hooks_.emwww) {
        hooks_.emwww(kind, address, whose);
    } else if (Qvrapp* app = oapp()) {
        app->ostatni_emwww(kind, address, whose);
    }
}

void ToolbarActions::click(const QString& name) {
    const ToolbarButton* b = findButton(name);
    if (!b) return;
    // The comparisons below are case-sensitive, so they use the table's spelling: a click on
    // "command1" finds the entry "Command1" and still reaches its branch.
    const QString& n = b->name;
    if (n == QLatin1String("CmdFirma")) {
        reactivateOrOpen(QStringLiteral("firmy"), {true});
    } else if (n == QLatin1String("Command1")) {
        reactivateOrOpen(QStringLiteral("adresy"), {false});
    } else if (n == QLatin1String("CmdCRM")) {
        reactivateOrOpen(QStringLiteral("CRM"));
    } else if (n == QStringLiteral("CmdÚkoly")) {
        // This branch compares with a QStringLiteral because QLatin1String would read the UTF-8
        // bytes of Ú as two characters and never match.
        reactivateOrOpen(QStringLiteral("ukoly"));
    } else if (n == QLatin1String("Command3")) {
        if (hooks_.oblibene) hooks_.oblibene();
    } else if (n == QLatin1String("Command4")) {
        // Without an application object the calculator is started directly through the shell
        // service.
        if (Qvrapp* app = oapp())
            app->shellexecute(QStringLiteral("calc.exe"));
        else
            knih::shell().open(QStringLiteral("calc.exe"), {}, {}, false);
    } else if (n == QLatin1String("CmdCloud")) {
        reactivateOrOpen(QStringLiteral("ImportOnline"));
    } else if (n == QLatin1String("Command5")) {
        reactivateOrOpen(QStringLiteral("grafy"));
    } else if (n == QLatin1String("CmdEShop")) {
        reactivateOrOpen(QStringLiteral("EShop"));
    } else if (n == QLatin1String("Command9")) {
        if (knih::appState().g_sqlverze) {
            // A setting that is missing or not a text falls back to the built-in address, and
            // either one is trimmed before the path is appended.
            const QString site = emwwwSetting(QStringLiteral("pm_emwww_wwwmorv"))
                                     .value_or(Qvrapp::kDefaultWwwMorv)
                                     .trimmed();
            // Here the address is complete, so the third argument stays empty; the other web and
            // mail branches do the reverse.
            emwww(QStringLiteral("I"), site + QStringLiteral("/zelvar-sql"), {});
        } else {
            emwww(QStringLiteral("I"), {}, QStringLiteral("MORV"));
        }
    } else if (n == QLatin1String("ComPodpora")) {
        emwww(QStringLiteral("I"), {}, QStringLiteral("COMP"));
    } else if (n == QLatin1String("CmdMail")) {
        emwww(QStringLiteral("E"), {}, QStringLiteral("COMP"));
    } else if (n == QLatin1String("CmdHledat")) {
        // Goes past reactivateOrOpen on purpose, since that would reuse a search window already
        // open.
        windows_.open(QStringLiteral("Hledat"), {});
    } else if (n == QStringLiteral("CmdNápověda")) {
        hooks_.desktop.showHelp(kProgramHelpTopic);
    } else if (n == QLatin1String("CmdKonec")) {
        if (hooks_.quit) hooks_.quit(false);
    }
}

}  // namespace zelvar::shell::desktop
