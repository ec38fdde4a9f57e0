/*
 * Runs one file download inside a small modal window and hands back whether it succeeded. `init`
 * takes server, source and target from the request, the first show event queues `transfer`, and
 * the window closes itself once that returns. The download object reports through two callbacks
 * that move the caption and the bar. The outcome is kept both in `p_ok`, for the direct caller,
 * and in the window's result.
 */
#include "knih/net/ui/httpget.h"

#include <QFrame>
#include <QLineEdit>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

#include "knih/ui/windowfactory.h"

namespace zelvar::knih::net {

namespace {
const QString kCaption = QStringLiteral("Stažení souboru");
}

HttpGet::HttpGet(QWidget* parent) : FApp(QStringLiteral("http_get"), parent) {
    ftitle = kCaption;
    setWindowTitle(kCaption);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint);
    auto* layout = new QVBoxLayout(this);
    ramek_ = new QFrame(this);
    ramek_->setObjectName(QStringLiteral("ramek"));
    ramek_->setFrameShape(QFrame::Box);
    ramek_->setFixedSize(360, 28);
    auto* box = new QLineEdit(ramek_);
    box->setReadOnly(true);
    box->setEnabled(false);
    box->setGeometry(0, 0, 360, 28);
    sloupec_ = new QFrame(ramek_);
    sloupec_->setObjectName(QStringLiteral("sloupec"));
    sloupec_->setAutoFillBackground(true);
    QPalette p = sloupec_->palette();
    p.setColor(QPalette::Window, QColor(0, 0, 160));
    sloupec_->setPalette(p);
    sloupec_->setGeometry(3, 3, 0, 22);
    layout->addWidget(ramek_);
    download_.onCaption = [this](const QString& text) { setWindowTitle(text); };
    // `share` is a fraction of the 354 pixels left between the 3-pixel margins: 0.5 gives a bar
    // 177 wide.
    download_.onProgress = [this](double share) {
        sloupec_->resize(int(share * (ramek_->width() - 6)), sloupec_->height());
    };
}

bool HttpGet::init(const WindowRequest& request) {
    p_server = request.arg(0);
    p_zdroj = request.arg(1);
    p_cil = request.arg(2);
    p_ok = false;
    sloupec_->resize(0, sloupec_->height());
    // Set to false beforehand, so a window closed before its transfer reports failure.
    setResult(Value(false));
    return true;
}

bool HttpGet::transfer() {
    // Also set here, so a direct call keeps a later show event from starting a second download.
    ran_ = true;
    p_ok = download_.run(p_server, p_zdroj, p_cil);
    setWindowTitle(kCaption);
    setResult(Value(p_ok));
    return p_ok;
}

void HttpGet::showEvent(QShowEvent* e) {
    FApp::showEvent(e);
    if (ran_) return;
    ran_ = true;
    // Queued, so the show event returns before the transfer and `close()` run.
    QTimer::singleShot(0, this, [this] {
        transfer();
        close();
    });
}

// False covers both a refused start and a failed download.
bool http_get(const QString& server, const QString& zdroj, const QString& cil, QWidget* parent) {
    HttpGet window(parent);
    if (!window.start({QStringLiteral("http_get"), {server, zdroj, cil}, OpenMode::Plain}))
        return false;
    window.exec();
    return window.p_ok;
}

void registerNetWindows() {
    WindowFactory::instance().registerWindow(QStringLiteral("http_get"), [](QWidget* parent) {
        auto* w = new HttpGet(parent);
        w->setWindowModality(Qt::ApplicationModal);
        return w;
    });
}

}  // namespace zelvar::knih::net
