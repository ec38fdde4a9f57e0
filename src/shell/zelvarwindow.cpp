#include "shell/zelvarwindow.h"

#include <QCloseEvent>
#include <QLabel>
#include <QStatusBar>
#include <cstdio>

#include "knih/core/appstate.h"
#include "knih/ui/windowhooks.h"

namespace zelvar::shell {

QString ZelvarWindow::caption() {
    const knih::AppState& s = knih::appState();
    const QString company = s.g_firnazev.trimmed().isEmpty()
                                ? QStringLiteral("Firma č. ") + s.gs_firma
                                : s.g_firnazev.trimmed();
    return QStringLiteral("Želvar - ") + company;
}

ZelvarWindow::ZelvarWindow(QWidget* parent) : QMainWindow(parent) {
    setObjectName(QStringLiteral("zelvar"));
    setWindowTitle(caption());
    setMinimumSize(680, 200);
    auto* body = new QLabel(QStringLiteral("Hlavní nabídka"), this);
    body->setAlignment(Qt::AlignCenter);
    setCentralWidget(body);
    statusBar()->showMessage(QStringLiteral(" %1)").arg(knih::appState().gs_firma));
    resize(900, 600);
}

void ZelvarWindow::closeEvent(QCloseEvent* event) {
    if (!knih::mainWindowClosable()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void ZelvarWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    std::fprintf(stderr, "Okno zelvar otevřeno\n");
}

}  // namespace zelvar::shell
