/*
 * Builds two small dialogs, one with contacts and version data and one that offers news. For the
 * news, offerNews opens the window through the factory, init decides whether a prompt is due, and
 * ok turns the selected entry into a new state and an address. The address travels back as the
 * window's result, and offerNews opens it. The state is read from and written to the file at
 * path_, and a failed write does not interrupt the run.
 */
#include "shell/panes/ui/qvoaplwindow.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "knih/core/appstate.h"
#include "knih/core/services.h"
#include "knih/net/netcalls.h"
#include "knih/settings/variables.h"
#include "knih/ui/windowfactory.h"

namespace zelvar::shell::panes {

namespace {

// The parent owns the label. The object name is optional and set only for labels that need to be
// found by name.
QLabel* label(QWidget* parent, const QString& text, const char* name = nullptr) {
    auto* l = new QLabel(text, parent);
    if (name) l->setObjectName(QString::fromLatin1(name));
    return l;
}

// The heading's font is copied, made bold and set back, so its family and size still follow the
// application's font.
QWidget* contactBlock(QWidget* parent, const QString& heading, const QStringList& lines) {
    auto* box = new QWidget(parent);
    auto* v = new QVBoxLayout(box);
    auto* h = label(box, heading);
    QFont f = h->font();
    f.setBold(true);
    h->setFont(f);
    v->addWidget(h);
    for (const QString& l : lines) v->addWidget(label(box, l));
    return box;
}

}  // namespace

Qvoapl::Qvoapl(QWidget* parent) : FBase(QStringLiteral("qvoapl"), parent) {
    ftitle = kCaptionAbout;
    setWindowTitle(kCaptionAbout);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* v = new QVBoxLayout(this);
    auto* blocks = new QHBoxLayout;
    blocks->addWidget(
        contactBlock(this, QStringLiteral("technická podpora"),
                     {QStringLiteral("SOLVENIT s.r.o."), QStringLiteral("Lidická 12"),
                      QStringLiteral("602 00 Brno"), QStringLiteral("tel.: 541 000 111"),
                      QStringLiteral("e-mail: podpora@solvenit.cz")}));
    blocks->addWidget(
        contactBlock(this, QStringLiteral("vývoj a distribuce"),
                     {QStringLiteral("MORVANE, s.r.o."), QStringLiteral("Nádražní 5"),
                      QStringLiteral("779 00 Olomouc"), QStringLiteral("tel.: 585 000 222"),
                      QStringLiteral("e-mail: info@morvane.cz")}));
    v->addLayout(blocks);
    LblWeb = label(this, kMakerWeb, "LblWeb");
    LblWeb->setCursor(Qt::PointingHandCursor);
    LblWeb->setAttribute(Qt::WA_Hover);
    // QLabel has no clicked signal, so the event filter supplies both the hover colour and the
    // click.
    LblWeb->installEventFilter(this);
    v->addWidget(LblWeb, 0, Qt::AlignHCenter);
    const knih::AppState& s = knih::appState();
    LblCisVerze = label(this, aboutVersionText(s.g_cisverze), "LblCisVerze");
    LblDatumVerze = label(this, aboutDateText(s.g_datumverze), "LblDatumVerze");
    auto* version = new QHBoxLayout;
    version->addWidget(LblCisVerze);
    version->addWidget(LblDatumVerze);
    version->addStretch(1);
    v->addLayout(version);
    Cmdbutt1 = new QPushButton(QStringLiteral("&OK"), this);
    Cmdbutt1->setObjectName(QStringLiteral("Cmdbutt1"));
    v->addWidget(Cmdbutt1, 0, Qt::AlignHCenter);
    connect(Cmdbutt1, &QPushButton::clicked, this, &QWidget::close);
}

// Enter and Leave only change the colour and go on to the base class. The mouse release opens the
// site and is consumed by returning true. Clearing the style sheet on Leave brings back the normal
// text colour.
bool Qvoapl::eventFilter(QObject* watched, QEvent* event) {
    if (watched == LblWeb) {
        switch (event->type()) {
            case QEvent::Enter:
                LblWeb->setStyleSheet(QStringLiteral("color: blue;"));
                break;
            case QEvent::Leave:
                LblWeb->setStyleSheet(QString());
                break;
            case QEvent::MouseButtonRelease:
                knih::shell().open(QStringLiteral("https://") + kMakerWeb, {}, {}, false);
                return true;
            default:
                break;
        }
    }
    return FBase::eventFilter(watched, event);
}

// Returns a reference to the one shared function, so assigning to it replaces the check for later
// prompts. The default probes the network only when it is called.
std::function<bool()>& Qvaktuality::connectionCheck() {
    static std::function<bool()> check = [] {
        return knih::net::connectionProbe().canConnect(QStringLiteral("https://") + kMakerWeb);
    };
    return check;
}

Qvaktuality::Qvaktuality(QWidget* parent) : FApp(QStringLiteral("qvaktuality"), parent) {
    ftitle = kCaptionAktuality;
    setWindowTitle(kCaptionAktuality);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* v = new QVBoxLayout(this);
    EdtText = new QPlainTextEdit(this);
    EdtText->setObjectName(QStringLiteral("EdtText"));
    EdtText->setReadOnly(true);
    CobInterval = new QComboBox(this);
    CobInterval->setObjectName(QStringLiteral("CobInterval"));
    CobInterval->addItems(aktualityEntries());
    CmdOK = new QPushButton(QStringLiteral("&OK"), this);
    CmdOK->setObjectName(QStringLiteral("CmdOK"));
    v->addWidget(EdtText);
    v->addWidget(CobInterval);
    v->addWidget(CmdOK, 0, Qt::AlignHCenter);
    connect(CmdOK, &QPushButton::clicked, this, &Qvaktuality::ok);
    connect(CobInterval, &QComboBox::activated, this, &Qvaktuality::ok);
}

bool Qvaktuality::init(const knih::WindowRequest&) {
    path_ = aktualityPath();
    state = readNewsState(path_);
    bool store = false;
    // The check may ask for the state to be stored even when no prompt is due, which is why the
    // write comes before the early return.
    const bool due = newsPromptDue(state, knih::clock().today(), connectionCheck(), store);
    try {
        if (store) writeNewsState(path_, state);
    } catch (const knih::SettingsWriteError&) {
        // Not stored: the first run is simply repeated next time.
    }
    if (!due) return false;
    EdtText->setPlainText(kAktualityText);
    // Setting the index from code does not emit activated, so preselecting the first entry does
    // not trigger ok.
    CobInterval->setCurrentIndex(0);
    CmdOK->setFocus();
    // The empty text is the result in advance: if the dialog is closed without a choice, offerNews
    // finds no address and opens nothing.
    setResult(knih::Value(QString()));
    return true;
}

// Both the button and a pick in the list lead here, and chosen_ lets only the first call through,
// so that one choice is not evaluated and stored twice.
void Qvaktuality::ok() {
    if (chosen_) return;
    chosen_ = true;
    // The list counts from 0 and newsChoose from 1, so the first entry is passed as 1.
    choice_ = newsChoose(CobInterval->currentIndex() + 1, state, knih::clock().today());
    p_wwwadresa = choice_.p_wwwadresa;
    state = choice_.state;
    if (choice_.store) {
        try {
            writeNewsState(path_, state);
        } catch (const knih::SettingsWriteError&) {
            // Kept for this run; the prompt comes again next time.
        }
    }
    // The result has to be set before close, since offerNews reads it once the window has
    // finished.
    setResult(knih::Value(p_wwwadresa));
    close();
}

void Qvaktuality::zobrazwww(const QString& address) {
    const QString url = newsUrl(address);
    // newsUrl has the last word on the address; an empty answer means that nothing is opened.
    if (!url.isEmpty()) knih::shell().open(url, {}, {}, false);
}

void offerNews() {
    const knih::WindowResult r =
        knih::WindowFactory::instance().open(QStringLiteral("qvaktuality"));
    const QString address = knih::textOf(r.value);
    if (!address.isEmpty()) Qvaktuality::zobrazwww(address);
}

}  // namespace zelvar::shell::panes
