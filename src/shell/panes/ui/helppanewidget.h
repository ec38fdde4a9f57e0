// The help pane's widget side: the main window's browser `OleNapoveda` (a QTextBrowser, which
// runs no scripts and loads no remote resources), its heading `LblNapoveda` and the buttons
// "<" and ">", driven by the HelpPane rules. Links to web pages open in the browser over https;
// local links open only inside the help folder or the overview page.
#pragma once

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <memory>

#include "shell/panes/helppane.h"

namespace zelvar::shell::panes {

class HelpPaneController : public QObject {
    Q_OBJECT
public:
    // `mode` is the main window's p_infoplocha; the widgets belong to the main window.
    HelpPaneController(QTextBrowser* browser, QLabel* heading, QPushButton* back,
                       QPushButton* forward, QString& mode, QObject* parent = nullptr);
    ~HelpPaneController() override;

    HelpPane& pane() { return pane_; }
    QTextBrowser* browser() const { return browser_; }

    // The information page into the pane; true when shown. The server is the configuration key
    // WWWINFO_URL when it names an https address, else `infoServer`.
    bool wwwInfo();
    void setFetcher(std::shared_ptr<InfoFetcher> fetcher) { fetcher_ = std::move(fetcher); }
    QString infoServer = kInfoServer;

    // Shows a page written elsewhere (the overview) with its heading.
    void showFile(const QUrl& url, const QString& heading);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void navigate(const QUrl& url);
    void setHeading(const QString& text);
    void linkClicked(const QUrl& url);

    QPointer<QTextBrowser> browser_;
    QPointer<QLabel> heading_;
    QPointer<QPushButton> back_;
    QPointer<QPushButton> forward_;
    HelpPane pane_;
    std::shared_ptr<InfoFetcher> fetcher_;
    QUrl overview_;
};

// The controller installed in the main window, null before.
HelpPaneController* helpPaneController();

}  // namespace zelvar::shell::panes
