/*
 * Ties the panes library to the main window. installPanes creates the help pane's controller and
 * then fills hooks on the window, the desktop and the settings dialog's host with lambdas that run
 * later and read the state of that moment. The settings travel through host.read and host.write,
 * which map one ProgramSettings onto fields kept partly in the window and partly in the
 * application state. QvprehledWindow does its whole work in init: it runs the overview and hands
 * the result to the help pane, or to a property in XML mode.
 */
#include "shell/panes/ui/installpanes.h"

#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>

#include "knih/core/appstate.h"
#include "knih/data/dataset.h"
#include "knih/ui/windowfactory.h"
#include "shell/desktop/desktopshell.h"
#include "shell/desktop/stromwidget.h"
#include "shell/panes/qvprehled.h"
#include "shell/panes/ui/qvoaplwindow.h"
#include "shell/panes/ui/zelvarparwindow.h"
#include "shell/zelvarwindow.h"

namespace zelvar::shell::panes {

QVariantMap apiMap(const ApiSettings& api) {
    QVariantMap m;
    m.insert(QStringLiteral("WorkFlow"), api.WorkFlow);
    // A block that is not set leaves no key at all in the map, so a reader has to test for the key
    // before using its values.
    if (api.Creditcheck)
        m.insert(QStringLiteral("Creditcheck"),
                 QVariantMap{{QStringLiteral("KontrolaObjednavkyPrijate"),
                              api.Creditcheck->KontrolaObjednavkyPrijate},
                             {QStringLiteral("KontrolaSkladoveVydejky"),
                              api.Creditcheck->KontrolaSkladoveVydejky},
                             {QStringLiteral("KontrolaFakturyVystavene"),
                              api.Creditcheck->KontrolaFakturyVystavene},
                             {QStringLiteral("NazevUctu"), api.Creditcheck->NazevUctu}});
    if (api.Wflow)
        m.insert(QStringLiteral("Wflow"),
                 QVariantMap{{QStringLiteral("ID"), api.Wflow->ID},
                             {QStringLiteral("Organizace"), api.Wflow->Organizace},
                             {QStringLiteral("ZdrojovyDokument"), api.Wflow->ZdrojovyDokument}});
    if (api.Redque)
        m.insert(QStringLiteral("Redque"),
                 QVariantMap{{QStringLiteral("Uzivatel"), api.Redque->Uzivatel},
                             {QStringLiteral("ZdrojovyDokument"), api.Redque->ZdrojovyDokument}});
    if (api.Dravune)
        m.insert(
            QStringLiteral("Dravune"),
            QVariantMap{{QStringLiteral("ZpusobSynchronizace"), api.Dravune->ZpusobSynchronizace},
                        {QStringLiteral("Klic"), api.Dravune->Klic},
                        {QStringLiteral("SynchronizaceSkladoveKarty"),
                         api.Dravune->SynchronizaceSkladoveKarty},
                        {QStringLiteral("testovaciProstredi"), api.Dravune->testovaciProstredi}});
    return m;
}

QvprehledWindow::QvprehledWindow(QWidget* parent) : FBase(QStringLiteral("qvprehled"), parent) {
    ftitle = kTitleOverview;
}

bool QvprehledWindow::init(const knih::WindowRequest& request) {
    QObject* target = request.args.isEmpty() ? nullptr : request.args.at(0).object.data();
    auto* zelvar = qobject_cast<ZelvarWindow*>(target);
    // The main window stands in only when no object was passed. An object of another class stays
    // the target while zelvar remains null, and p_infoplocha then goes in empty.
    if (!zelvar && !target) zelvar = zelvarWindow();
    // A missing second argument counts as false, which lets the focus return to the tree at the
    // end.
    const bool nomessage = request.args.size() > 1 && knih::logicalOf(request.args.at(1).value);
    const OverviewMode mode = overviewMode(request.arg(2));

    knih::DataSet set;
    Qvprehled overview(set);
    OverviewRequest r;
    r.mode = mode;
    r.nomessage = nomessage;
    // An outside caller of the XML mode names its user itself.
    const QVariant heslo = target && !zelvar ? target->property("p_heslo") : QVariant();
    // property() yields an invalid QVariant when the caller has no such property, and the value
    // from the application state is used then.
    r.p_heslo = heslo.isValid() ? heslo.toString() : knih::appState().zelvar.p_heslo;
    r.station = knih::appState().zelvar.p_jmenostanice;
    r.p_infoplocha = zelvar ? zelvar->life().p_infoplocha : QString();
    const OverviewResult result = overview.run(r);
    // XML mode leaves the pane, p_infoplocha and the focus alone. The document goes to the passed
    // object first and to the main window only when none was passed. If nothing was written,
    // neither branch changes anything.
    if (mode == OverviewMode::Xml) {
        if (result.written && (target || zelvar))
            (target ? target : zelvar)->setProperty("p_zelvarickyprehledxml", result.xml);
    } else if (result.written) {
        // The controller is null until installPanes has run, in which case the page is written but
        // not displayed.
        if (HelpPaneController* pane = helpPaneController())
            pane->showFile(result.url, result.title);
        if (zelvar) zelvar->life().p_infoplocha = result.infoplocha;
        // Opened by the button: the focus goes back to the tree.
        if (!nomessage)
            if (auto* d = desktop::desktopShell(); d && d->tree()) d->tree()->setFocus();
    }
    release();
    return true;
}

// Each window is registered under the name by which it is opened later; offerNews, for one, asks
// the factory for "qvaktuality". The lambdas create a new window on each call and pass on the
// parent.
void registerPanesWindows() {
    knih::WindowFactory& f = knih::WindowFactory::instance();
    f.registerWindow(QStringLiteral("qvprehled"),
                     [](QWidget* p) { return new QvprehledWindow(p); });
    f.registerWindow(QStringLiteral("zelvarpar"),
                     [](QWidget* p) { return new ZelvarparWindow(p); });
    f.registerWindow(QStringLiteral("qvoapl"), [](QWidget* p) { return new Qvoapl(p); });
    f.registerWindow(QStringLiteral("qvaktuality"), [](QWidget* p) { return new Qvaktuality(p); });
}

HelpPaneController* installPanes(ZelvarWindow& w) {
    // The window is the controller's parent and so deletes it, which bounds the life of the raw
    // pointer c in the lambdas below. findChild gives null for a name that is not there, and the
    // controller accepts null widgets.
    auto* c = new HelpPaneController(
        w.helpPane(), w.findChild<QLabel*>(QStringLiteral("LblNapoveda")),
        w.findChild<QPushButton*>(QStringLiteral("CmdNapovedaZpet")),
        w.findChild<QPushButton*>(QStringLiteral("CmdNapovedaDale")), w.life().p_infoplocha, &w);
    const knih::AppState& s = knih::appState();
    // The controller needs this source for its own link check, since linkClicked admits local
    // files by p_helpzdroj. The window then receives the same folder.
    c->pane().source =
        defhelpzdroj(s.programDir, s.g_localappdatapath, isLocalFixedDisk(s.programDir));
    w.p_helpzdroj = c->pane().source.p_helpzdroj;
    ZelvarWindow* win = &w;
    ZelvarHooks& h = w.hooks();
    h.wwwInfo = [c] { c->wwwInfo(); };
    h.company.apidefinice = [win] {
        knih::DataSet set;
        // currentApi() is filled first and p_api is derived from it, so the two describe the same
        // settings after each run.
        currentApi() = apidefinice(set, knih::appState().zelvar.p_jmenostanice);
        win->p_api = apiMap(currentApi());
    };
    // The hook is attached only if the desktop exists by now; nothing here tries again later.
    if (desktop::DesktopShell* d = desktop::desktopShell())
        d->onHelpPage = [c, win](const QString& page) {
            // The pane works on its own copies: station and p_napoveda are brought up to date
            // before update, and p_napoveda is copied back because update may have changed it.
            c->pane().station = knih::appState().zelvar.p_jmenostanice;
            c->pane().p_napoveda = win->p_napoveda;
            c->pane().update(page);
            win->p_napoveda = c->pane().p_napoveda;
        };

    ZelvarparHost& host = zelvarparHost();
    host.read = [win] {
        const knih::AppState& st = knih::appState();
        ProgramSettings p;
        p.plochaobrazek = win->p_plochaobrazek;
        p.plochabarva = win->windowColour;
        p.zvetsenizelvar = st.zelvar.p_zvetsenizelvar;
        p.czechcollate = st.zelvar.p_czechcollate;
        p.zelvarmailclient = win->p_zelvarmailclient;
        p.platebniterminal = win->p_platebniterminal;
        p.sqlfiltergrid = win->p_sqlfiltergrid;
        p.selectonentry = st.zelvar.p_selectonentry;
        return p;
    };
    // The picture and the colour are applied only when flagged as changed, because they bring a
    // new layout or repainting with them. The remaining settings are plain assignments and are
    // written each time.
    host.write = [win](const SaveResult& r) {
        knih::AppState& st = knih::appState();
        const ProgramSettings& p = r.settings;
        if (r.pictureChanged) {
            win->p_plochaobrazek = p.plochaobrazek;
            win->relayout();
        }
        if (r.colourChanged) {
            win->windowColour = p.plochabarva;
            // Only the Window role is replaced in a copy of the palette, so the window's other
            // colours stay. The desktop is given its colours separately.
            QPalette pal = win->palette();
            pal.setColor(QPalette::Window, numberColour(p.plochabarva));
            win->setPalette(pal);
            if (desktop::DesktopShell* d = desktop::desktopShell()) {
                d->defibarvy(numberColour(p.plochabarva), numberColour(win->p_defaultbackcolor));
                d->defibarvymenu(numberColour(p.plochabarva));
            }
        }
        st.zelvar.p_zvetsenizelvar = p.zvetsenizelvar;
        st.zelvar.p_czechcollate = p.czechcollate;
        win->p_zelvarmailclient = p.zelvarmailclient;
        win->p_platebniterminal = p.platebniterminal;
        win->p_sqlfiltergrid = p.sqlfiltergrid;
        st.zelvar.p_selectonentry = p.selectonentry;
    };
    // Shows a zoom factor without adopting it. The factor sits in the application state only while
    // the desktop is redrawn, and the stored value returns at the end; the setting itself changes
    // through host.write.
    host.previewZoom = [win](double factor) {
        knih::AppState& st = knih::appState();
        const double stored = st.zelvar.p_zvetsenizelvar;
        st.zelvar.p_zvetsenizelvar = factor;
        if (win->p_oletreefontsizeinit > 0 && win->treeHost()) {
            QFont f = win->treeHost()->font();
            // The size is computed from the initial font size and not from the current one, so
            // repeated previews do not multiply: an initial 10 points at 1.5 gives 15, and at 1.2
            // afterwards 12.
            f.setPointSizeF(win->p_oletreefontsizeinit * factor);
            win->treeHost()->setFont(f);
        }
        win->p_plochaakt.clear();
        if (desktop::DesktopShell* d = desktop::desktopShell()) {
            // The desktop is invalidated before the "Resize" call, and both run while the trial
            // factor is still in place.
            d->plocha().invalidate();
            d->defplocha(QStringLiteral("Resize"));
        }
        st.zelvar.p_zvetsenizelvar = stored;
    };
    // The path is read from the window at each call, so a value set after installation is still
    // seen.
    host.hubPath = [win] { return win->outside.p_zelvarhubfullpath; };
    registerPanesWindows();
    return c;
}

}  // namespace zelvar::shell::panes
