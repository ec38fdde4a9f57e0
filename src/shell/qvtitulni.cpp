/*
 * Shows the modal title window and reports whether the program should go on. run is the way in: it
 * sets the title globals, may answer without a window, and otherwise maps the dialog's accept or
 * reject to true or false. The constructor builds the widgets and then fills in the version, SQL
 * and information texts. The event handlers keep the window at its opening size, turn the web
 * label into a link and, in an automatic start, accept the dialog without a user.
 */
#include "shell/qvtitulni.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <cstdio>

#include "knih/core/appstate.h"
#include "knih/core/services.h"
#include "knih/ui/windowhooks.h"
#include "shell/qvrapp.h"
#include "shell/titleglobals.h"

namespace zelvar::shell {

// True on Qt's offscreen platform, where nobody can press a button, or when the environment
// variable is exactly "1".
bool autostart() {
    return QGuiApplication::platformName() == QLatin1String("offscreen") ||
           knih::environment().variable(QStringLiteral("ZELVAR_AUTOSTART")) == QLatin1String("1");
}

Qvtitulni::Qvtitulni(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("qvtitulni"));
    setWindowTitle(kTitulniCaption);
    setModal(true);
    // The maximize button does not enlarge the window for good: changeEvent takes it as a request
    // to return to the opening size and the centre.
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);

    auto* name = new QLabel(kTitulniCaption, this);
    QFont big = name->font();
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    name->setFont(big);
    auto* verze = new QLabel(kLblVerze, this);
    verze->setObjectName(QStringLiteral("LblVerze"));
    auto* datum = new QLabel(kLblDatum, this);
    datum->setObjectName(QStringLiteral("LblDatum"));
    sql_ = new QLabel(QStringLiteral("SQL"), this);
    sql_->setObjectName(QStringLiteral("LblSQLVerze"));

    edtbox1_ = new QPlainTextEdit(this);
    edtbox1_->setObjectName(QStringLiteral("Edtbox1"));
    edtbox1_->setReadOnly(true);

    www_ = new QLabel(Qvrapp::kDefaultWwwMorv, this);
    www_->setObjectName(QStringLiteral("LblWww"));
    www_->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal, so eventFilter handles both the click and the hover colour.
    www_->installEventFilter(this);
    // Kept before any hover changes it, so that leaving the label can restore the exact palette.
    wwwPalette_ = www_->palette();

    start_ = new QPushButton(QStringLiteral("&Pokračovat"), this);
    start_->setObjectName(QStringLiteral("start"));
    start_->setToolTip(QStringLiteral("Vstup do hlavního menu programu"));
    start_->setDefault(true);
    napoveda_ = new QPushButton(QStringLiteral("&Nápověda"), this);
    napoveda_->setObjectName(QStringLiteral("Napoveda"));
    napoveda_->setToolTip(QStringLiteral("Nejprve si přečtěte ..."));
    konec_ = new QPushButton(QStringLiteral("&Konec"), this);
    konec_->setObjectName(QStringLiteral("konec"));
    konec_->setToolTip(QStringLiteral("Ukončení programu a návrat do windows"));
    connect(start_, &QPushButton::clicked, this, &QDialog::accept);
    connect(konec_, &QPushButton::clicked, this, &QDialog::reject);
    // The button follows the path of the key: it binds F1 to the title topic and then presses it.
    connect(napoveda_, &QPushButton::clicked, this, [] {
        knih::bindF1(kTitulniHelpTopic);
        knih::pressF1();
    });

    auto* version = new QHBoxLayout;
    version->addWidget(verze);
    version->addWidget(datum);
    version->addWidget(sql_);
    version->addStretch();
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(www_);
    buttons->addStretch();
    buttons->addWidget(start_);
    buttons->addWidget(napoveda_);
    buttons->addWidget(konec_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(name);
    layout->addLayout(version);
    // The stretch of 1 gives spare height to the information text, while the rows around it keep
    // theirs.
    layout->addWidget(edtbox1_, 1);
    layout->addLayout(buttons);
    resize(520, 300);

    // Init: the version texts, the SQL label, the information text, the size to return to.
    p_cisverze = titleCisverze();
    p_datumverze = titleDatumverze();
    sql_->setVisible(knih::appState().g_sqlverze);
    const TitleInformation info = titleInformation();
    edtbox1_->setPlainText(info.text);
    // A fixed text is shown as a plain notice: it cannot be selected or scrolled.
    if (info.fixed) {
        edtbox1_->setEnabled(false);
        edtbox1_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        edtbox1_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    // Read after the resize above, because changeEvent returns the window to these values.
    p_height = height();
    p_width = width();
}

void Qvtitulni::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    std::fprintf(stderr, "Okno qvtitulni otevřeno\n");
    // The accept is queued for the event loop. exec() shows the dialog before it starts its own
    // loop, so accepting directly here would leave that loop with nothing to end it.
    if (autostart()) QTimer::singleShot(0, this, &QDialog::accept);
}

void Qvtitulni::centre() {
    if (const QScreen* s = screen()) {
        // The available area leaves out task bars and panels. For an area of 1920 by 1040 at the
        // origin and a window of 520 by 300, the top left corner goes to 699, 369.
        const QRect area = s->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

void Qvtitulni::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    // Clearing the flag below raises another state change, but that one no longer finds the window
    // maximized, so the handler does not loop.
    if (event->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMaximized)) {
        // Back to the size it opened with, centred.
        setWindowState(windowState() & ~Qt::WindowMaximized);
        resize(p_width, p_height);
        centre();
    }
}

bool Qvtitulni::eventFilter(QObject* watched, QEvent* event) {
    if (watched == www_) {
        if (event->type() == QEvent::Enter) {
            QPalette p = www_->palette();
            p.setColor(QPalette::WindowText, Qt::blue);
            www_->setPalette(p);
        } else if (event->type() == QEvent::Leave) {
            // Enter and Leave still go on to the base class; only the left-button release is
            // consumed.
            www_->setPalette(wwwPalette_);
        } else if (event->type() == QEvent::MouseButtonRelease &&
                   static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            // With an application object the click goes through ostatni_emwww, which ignores the
            // empty address and takes the configured one for "MORV". Without one, the built-in
            // address is opened directly.
            if (Qvrapp* app = oapp())
                app->ostatni_emwww(QStringLiteral("I"), {}, QStringLiteral("MORV"));
            else
                knih::shell().open(QStringLiteral("https://") + Qvrapp::kDefaultWwwMorv, {}, {},
                                   false);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool Qvtitulni::run(const QString& mode) {
    // Comes first because each outcome below, including the one without a window, leaves the title
    // globals set.
    applyTitleGlobals();
    // The INITAPI mode, in any letter case, shows no window and returns before the check for a
    // newer build.
    if (mode.trimmed().compare(QLatin1String("INITAPI"), Qt::CaseInsensitive) == 0) return true;
    if (newerBuildInstalled()) {
        // The files on disk are of a newer build the installation could not put in place: this
        // run ends; the user repairs the installation.
        knih::messages().info(newerBuildMessage().join(QLatin1Char('\n')), knih::kTitleWarning);
        return false;
    }
    Qvtitulni window;
    // Closing the window or pressing Escape rejects the dialog just as the end button does, so
    // both give false.
    return window.exec() == QDialog::Accepted;
}

}  // namespace zelvar::shell
