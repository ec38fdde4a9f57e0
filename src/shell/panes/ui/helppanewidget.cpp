/*
 * Connects the rules object pane_ to the browser, the heading and the two buttons. The constructor
 * gives pane_ a set of callbacks, so that it can load pages and set headings without touching a
 * widget itself. Clicks on links arrive in linkClicked, which decides between the system's
 * browser, scrolling and loading a local page. The widgets are held by QPointer and tested before
 * use, because they may be destroyed before the controller.
 */
#include "shell/panes/ui/helppanewidget.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>

#include "knih/core/appstate.h"
#include "knih/core/services.h"
#include "knih/settings/zelvarcfg.h"

namespace zelvar::shell::panes {

namespace {
// A QPointer becomes null by itself when the controller is destroyed, so the destructor has
// nothing to reset.
QPointer<HelpPaneController> installed;

// The slash added to the folder keeps siblings out: for "/app/help" the prefix is "/app/help/", so
// "/app/help2/a.htm" fails. An empty folder is refused first, because QDir would read it as the
// current directory.
bool inside(const QString& file, const QString& folder) {
    if (folder.isEmpty()) return false;
    const QString f = QFileInfo(file).absoluteFilePath();
    const QString d = QDir(folder).absolutePath() + QLatin1Char('/');
    return f.startsWith(d);
}
}  // namespace

HelpPaneController* helpPaneController() { return installed.data(); }

HelpPaneController::HelpPaneController(QTextBrowser* browser, QLabel* heading, QPushButton* back,
                                       QPushButton* forward, QString& mode, QObject* parent)
    : QObject(parent),
      browser_(browser),
      heading_(heading),
      back_(back),
      forward_(forward),
      pane_(mode, {}),
      fetcher_(std::make_shared<CurlInfoFetcher>()) {
    HelpPaneHost& h = pane_.host();
    h.navigate = [this](const QUrl& url) { navigate(url); };
    h.showHtml = [this](const QString& html) {
        if (browser_) browser_->setHtml(html);
    };
    h.setHeading = [this](const QString& text) { setHeading(text); };
    h.wwwInfo = [this] { return wwwInfo(); };
    if (browser_) {
        // With link opening off, QTextBrowser still emits anchorClicked but loads nothing itself,
        // which leaves the decision to linkClicked.
        browser_->setOpenLinks(false);
        browser_->setOpenExternalLinks(false);
        browser_->installEventFilter(this);
        browser_->viewport()->installEventFilter(this);
        connect(browser_, &QTextBrowser::anchorClicked, this, &HelpPaneController::linkClicked);
    }
    // The history buttons work once the pane has had the focus.
    for (QPushButton* b : {back_.data(), forward_.data()})
        if (b) b->setEnabled(false);
    installed = this;
}

HelpPaneController::~HelpPaneController() = default;

void HelpPaneController::navigate(const QUrl& url) {
    if (!browser_ || !url.isValid()) return;
    // A missing local file blanks the browser, whereas an invalid address leaves the page as it
    // is.
    if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile())) {
        browser_->clear();
        return;
    }
    browser_->setSource(url);
}

void HelpPaneController::setHeading(const QString& text) {
    if (heading_) heading_->setText(text);
}

void HelpPaneController::showFile(const QUrl& url, const QString& heading) {
    // linkClicked compares its targets with this address, so the overview page stays reachable
    // even outside the help folder.
    overview_ = url;
    navigate(url);
    setHeading(heading);
}

bool HelpPaneController::wwwInfo() {
    const knih::AppState& s = knih::appState();
    // The configuration key WWWINFO_URL may name another secure server.
    QString server = knih::uzivatelconfig(QStringLiteral("WWWINFO_URL")).trimmed();
    // An empty or differently prefixed setting falls back to infoServer.
    if (!server.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive)) server = infoServer;
    const InfoPage page = www_info(
        *fetcher_, knih::uzivatelconfig(QStringLiteral("WWWINFO"), 1, QStringLiteral("ON")), server,
        s.g_cisverze, s.g_datumverze, s.g_moduly);
    if (page.shown && browser_) browser_->setHtml(page.html);
    return page.shown;
}

void HelpPaneController::linkClicked(const QUrl& url) {
    if (!browser_) return;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        QUrl secure = url;
        secure.setScheme(QStringLiteral("https"));
        knih::shell().open(secure.toString(), {}, {}, false);
        return;
    }
    // A bare "#part" link scrolls within the page without loading it again.
    if (url.isRelative() && url.path().isEmpty() && url.hasFragment()) {
        browser_->scrollToAnchor(url.fragment());
        return;
    }
    const QUrl resolved = browser_->source().resolved(url);
    if (!resolved.isLocalFile()) return;
    const QString file = resolved.toLocalFile();
    if (inside(file, pane_.source.p_helpzdroj) ||
        (overview_.isValid() && resolved.adjusted(QUrl::RemoveFragment) == overview_))
        browser_->setSource(resolved);
}

bool HelpPaneController::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn && browser_ &&
        (watched == browser_ || watched == browser_->viewport()))
        for (QPushButton* b : {back_.data(), forward_.data()})
            if (b) b->setEnabled(true);
    return QObject::eventFilter(watched, event);
}

}  // namespace zelvar::shell::panes
