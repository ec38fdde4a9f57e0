// The program `zelvar`: installs the process's services and hands the command line to the
// start program, which runs the chosen mode to its end.
#include <QApplication>
#include <memory>

#include "admin/companies/ui/companywindows.h"
#include "admin/users/ui/userswindows.h"
#include "knih/core/appstate.h"
#include "knih/core/services.h"
#include "knih/ui/widgetmessages.h"
#include "knih/ui/windowfactory.h"
#include "knih/ui/windowhooks.h"
#include "knih/controls/controlswindows.h"
#include "knih/export/barcodes.h"
#include "knih/export/ui/exportwindows.h"
#include "knih/menus/puradkovani.h"
#include "knih/menus/shortmenu.h"
#include "knih/mail/ui/mail.h"
#include "knih/net/ui/httpget.h"
#include "knih/print/ui/printwindows.h"
#include "knih/printout/ui/printoutwindows.h"
#include "knih/print/ui/systemprinting.h"
#include "knih/seznam/seznam.h"
#include "knih/sms/sendsms.h"
#include "knih/views/sqlfiltr.h"
#include "shell/appkeys.h"
#include "shell/desktop/installdesktop.h"
#include "shell/panes/ui/installpanes.h"
#include "shell/programtables.h"
#include "shell/qvtitulni.h"
#include "shell/registryhost.h"
#include "shell/startprogram.h"
#include "shell/zelvarwindow.h"
#include "shell/zelvarwiring.h"

using namespace zelvar;

int main(int argc, char** argv) {
    // The automation API answers without a display: it never shows a window.
    if (argc > 1 && QByteArray(argv[1]).toUpper().startsWith("ZELVARAPI_"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zelvar"));
    QApplication::setOrganizationName(QStringLiteral("Morvane"));

    knih::installWidgetServices();
    // Windows built so far replace their stubs in the registry.
    knih::registerSqlfiltr();
    knih::registerControlsWindows();
    knih::print::installSystemPrinting();
    knih::print::registerPrintWindows();
    knih::registerMenusWindows();
    knih::installShortMenu();
    knih::registerExportWindows();
    knih::registerLabelBarcodes();
    knih::seznam::registerSeznamWindows(knih::WindowFactory::instance());
    knih::registerSmsWindows();
    admin::registerCompanyWindows(knih::WindowFactory::instance());
    admin::registerUsersWindows();
    knih::net::registerNetWindows();
    knih::mail::registerMailWindows();
    knih::printout::installPrintOutput();
    knih::installDefaultServices();
    knih::appState().programDir = knih::environment().programDir();
    shell::setWindowHost(std::make_shared<shell::RegistryWindowHost>());
    // F1 in a base window opens the program's help (the topic is the window's).
    knih::setHelpHook([](const QString&) {
        if (shell::oapp()) shell::oapp()->handleKey(QStringLiteral("F1"));
    });

    std::unique_ptr<shell::ZelvarWindow> mainWindow;
    shell::StartHooks hooks;
    hooks.app.openMainWindow = [&mainWindow] {
        if (knih::DbError e = shell::openCompanyData()) {
            knih::messages().error(e.message);
            return false;
        }
        mainWindow = std::make_unique<shell::ZelvarWindow>();
        shell::desktop::installDesktop(*mainWindow);
        shell::panes::installPanes(*mainWindow);
        knih::WindowFactory::instance().setMainWindow(mainWindow.get());
        shell::installZelvarServices(*mainWindow);
        // A new financial subject without a relation belongs to the open company's subject.
        knih::seznam::setSubjektGuidSource([] {
            shell::ZelvarWindow* w = shell::zelvarWindow();
            return w ? w->p_subjektguid : QString();
        });
        // Init, show and the first activation; false when the window did not stay open.
        return mainWindow->start();
    };
    hooks.app.eventLoop = [] { return QApplication::exec(); };
    hooks.titleWindow = [] { return shell::Qvtitulni::run(); };
    hooks.installHandlers = [&application] {
        // The end of the user's log-on ends the run.
        QObject::connect(&application, &QGuiApplication::commitDataRequest, &application,
                         [] { QCoreApplication::quit(); });
        shell::AppKeys::install();
    };
    hooks.removeHandlers = [] { knih::setHelpHook({}); };
    hooks.templates = knih::environment().variable(QStringLiteral("ZELVAR_TEMPLATES"));

    shell::StartProgram start(std::move(hooks));
    const int code = start.run(QApplication::arguments().mid(1));
    // The main window's closing work runs after the application object is gone.
    knih::WindowFactory::instance().setMainWindow(nullptr);
    mainWindow.reset();
    return code;
}
