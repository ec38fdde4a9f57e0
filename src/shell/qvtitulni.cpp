#include "shell/qvtitulni.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

#include "knih/core/appstate.h"
#include "knih/core/services.h"
#include "shell/titleglobals.h"

namespace zelvar::shell {

bool autostart() {
    return QGuiApplication::platformName() == QLatin1String("offscreen") ||
           knih::environment().variable(QStringLiteral("ZELVAR_AUTOSTART")) == QLatin1String("1");
}

Qvtitulni::Qvtitulni(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("qvtitulni"));
    setWindowTitle(QStringLiteral("ZELVAR - účetní a evidenční systém"));
    setModal(true);

    auto* name = new QLabel(QStringLiteral("ZELVAR - účetní a evidenční systém"), this);
    QFont big = name->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    name->setFont(big);
    auto* verze = new QLabel(kLblVerze, this);
    verze->setObjectName(QStringLiteral("LblVerze"));
    auto* datum = new QLabel(kLblDatum, this);
    datum->setObjectName(QStringLiteral("LblDatum"));
    auto* sql = new QLabel(QStringLiteral("SQL"), this);
    sql->setObjectName(QStringLiteral("LblSQLVerze"));
    sql->setVisible(knih::appState().g_sqlverze);

    start_ = new QPushButton(QStringLiteral("&Pokračovat"), this);
    start_->setObjectName(QStringLiteral("start"));
    start_->setToolTip(QStringLiteral("Vstup do hlavního menu programu"));
    start_->setDefault(true);
    konec_ = new QPushButton(QStringLiteral("&Konec"), this);
    konec_->setObjectName(QStringLiteral("konec"));
    konec_->setToolTip(QStringLiteral("Ukončení programu a návrat do windows"));
    connect(start_, &QPushButton::clicked, this, &QDialog::accept);
    connect(konec_, &QPushButton::clicked, this, &QDialog::reject);

    auto* version = new QHBoxLayout;
    version->addWidget(verze);
    version->addWidget(datum);
    version->addWidget(sql);
    version->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(start_);
    buttons->addWidget(konec_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(name);
    layout->addLayout(version);
    layout->addStretch();
    layout->addLayout(buttons);
    resize(480, 220);
}

void Qvtitulni::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    std::fprintf(stderr, "Okno qvtitulni otevřeno\n");
    if (autostart()) QTimer::singleShot(0, this, &QDialog::accept);
}

bool Qvtitulni::run() {
    Qvtitulni window;
    return window.exec() == QDialog::Accepted;
}

}  // namespace zelvar::shell
