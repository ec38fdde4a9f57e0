/*
 * Shows message boxes and passing notices with Qt widgets and connects them, the file dialog and
 * the remembered export folder to the program's hooks. messageBox builds a table of buttons and
 * answers, runs the box and maps the click back through that table. Notices share one window:
 * notice shows it, hold may wait in a local event loop, and eventFilter, installed on the
 * application, reacts to the key or click that ends it. installWidgetServices affects only calls
 * made after it has run.
 */
#include "knih/ui/widgetmessages.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include "knih/settings/hooks.h"
#include "knih/settings/variables.h"
#include "knih/settings/windowsettings.h"
#include "knih/ui/windowfactory.h"
#include "knih/xml/xmlsave.h"

namespace zelvar::knih {

// The window never takes the focus, so the user's typing stays where it was; this is why its keys
// must be caught by a filter on the application.
NoticeWindow::NoticeWindow()
    : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                           Qt::WindowDoesNotAcceptFocus) {
    setObjectName(QStringLiteral("notice"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(10, 6, 10, 6);
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("lblnotice"));
    layout->addWidget(label_);
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(255, 255, 225));
    setPalette(pal);
}

void NoticeWindow::setText(const QString& text) {
    label_->setText(text);
    // The window is sized to its text here because showNotice needs the final width to place it at
    // the right edge.
    adjustSize();
}

QString NoticeWindow::text() const { return label_->text(); }

namespace {

struct ButtonChoice {
    QMessageBox::StandardButton button;
    Answer answer;
};

// The order matters: the default button is counted by position, and the last entry is the answer
// for Esc.
std::vector<ButtonChoice> buttonsOf(Buttons b) {
    switch (b) {
        case Buttons::Ok:
            return {{QMessageBox::Ok, Answer::Ok}};
        case Buttons::OkCancel:
            return {{QMessageBox::Ok, Answer::Ok}, {QMessageBox::Cancel, Answer::Cancel}};
        case Buttons::YesNo:
            return {{QMessageBox::Yes, Answer::Yes}, {QMessageBox::No, Answer::No}};
        case Buttons::YesNoCancel:
            return {{QMessageBox::Yes, Answer::Yes},
                    {QMessageBox::No, Answer::No},
                    {QMessageBox::Cancel, Answer::Cancel}};
        case Buttons::RetryCancel:
            return {{QMessageBox::Retry, Answer::Retry}, {QMessageBox::Cancel, Answer::Cancel}};
        case Buttons::AbortRetryIgnore:
            return {{QMessageBox::Abort, Answer::Abort},
                    {QMessageBox::Retry, Answer::Retry},
                    {QMessageBox::Ignore, Answer::Ignore}};
    }
    // Reached only by a value outside the enumeration. The list must not be empty, as messageBox
    // clamps to its size and reads its last entry.
    return {{QMessageBox::Ok, Answer::Ok}};
}

QMessageBox::Icon iconOf(MessageIcon i) {
    switch (i) {
        case MessageIcon::None:
            return QMessageBox::NoIcon;
        case MessageIcon::Information:
            return QMessageBox::Information;
        case MessageIcon::Exclamation:
            return QMessageBox::Warning;
        case MessageIcon::Critical:
            return QMessageBox::Critical;
        case MessageIcon::Question:
            return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// Czech captions of the standard buttons.
QString captionOf(QMessageBox::StandardButton b) {
    switch (b) {
        case QMessageBox::Ok:
            return QStringLiteral("OK");
        case QMessageBox::Cancel:
            return QStringLiteral("Storno");
        case QMessageBox::Yes:
            return QStringLiteral("Ano");
        case QMessageBox::No:
            return QStringLiteral("Ne");
        case QMessageBox::Retry:
            return QStringLiteral("Opakovat");
        case QMessageBox::Abort:
            return QStringLiteral("Přerušit");
        case QMessageBox::Ignore:
            return QStringLiteral("Ignorovat");
        default:
            return {};
    }
}

}  // namespace

WidgetMessages::WidgetMessages() = default;

WidgetMessages::~WidgetMessages() {
    // qApp is null once the application object is gone, and then there is no filter left to
    // remove.
    if (filtering_ && qApp) qApp->removeEventFilter(this);
    // The notice has no parent widget that would delete it.
    delete window_;
}

Answer WidgetMessages::messageBox(const MessageRequest& r) {
    QMessageBox box(iconOf(r.icon), r.title, r.text, QMessageBox::NoButton,
                    QApplication::activeWindow());
    const std::vector<ButtonChoice> choices = buttonsOf(r.buttons);
    for (const ButtonChoice& s : choices) {
        QAbstractButton* b = box.addButton(s.button);
        // Replaces the button text supplied by Qt, so the captions do not depend on installed
        // translations.
        b->setText(captionOf(s.button));
    }
    // The request counts buttons from 1. With Yes and No, 3 is clamped to 2 and gives index 1, No;
    // 0 is raised to 1 and gives Yes.
    const int preselected = std::clamp(r.defaultButton, 1, static_cast<int>(choices.size())) - 1;
    box.setDefaultButton(choices.at(preselected).button);
    // Esc gives the last button's answer (Cancel or No), as the system's boxes do; a box with
    // one button closes with it.
    box.setEscapeButton(choices.back().button);
    bool timedOut = false;
    // A timeout of 0 or less leaves the box open until it is answered.
    if (r.timeoutSeconds > 0) {
        // With the box as context the timer dies with it, so the lambda cannot run later on locals
        // that are gone.
        QTimer::singleShot(r.timeoutSeconds * 1000, &box, [&] {
            timedOut = true;
            box.done(QMessageBox::NoButton);
        });
    }
    const int clicked = box.exec();
    // The flag is checked first, because NoButton matches no choice and would otherwise end as the
    // last button's answer.
    if (timedOut) return Answer::Timeout;
    for (const ButtonChoice& s : choices) {
        if (clicked == s.button) return s.answer;
    }
    return choices.back().answer;
}

NoticeWindow* WidgetMessages::noticeWindow() const {
    return window_ && window_->isVisible() ? window_.data() : nullptr;
}

void WidgetMessages::showNotice(const QString& text) {
    if (!window_) window_ = new NoticeWindow();
    window_->setText(text);
    // Top right of the active window, or of the screen.
    QRect area;
    // The notice itself is ruled out, or it would be placed relative to its own old position.
    if (QWidget* active = QApplication::activeWindow(); active && active != window_)
        area = active->geometry();
    else if (QScreen* s = QApplication::primaryScreen())
        area = s->availableGeometry();
    // For an area 1920 wide starting at 0 and a notice 200 wide, x is 1919 - 200 - 8 = 1711, as
    // QRect::right() is the last column inside.
    window_->move(area.right() - window_->width() - 8, area.top() + 8);
    window_->show();
    window_->raise();
    // The flag keeps installing and removing in step; clearNotice and the destructor rely on it.
    if (!filtering_) {
        qApp->installEventFilter(this);
        filtering_ = true;
    }
}

void WidgetMessages::hold(int ms) {
    QEventLoop loop;
    // loop_ lets eventFilter and notice end this wait. It points at a local, so it must be null
    // again before hold returns.
    loop_ = &loop;
    // With 0 no timer is started, and the wait lasts until something quits the loop.
    if (ms > 0) QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
    loop_ = nullptr;
    clearNotice();
}

void WidgetMessages::notice(const QString& text, NoticeWait wait, int seconds) {
    // A notice raised during another's wait tells that loop to end; the older hold returns only
    // when control is back in it.
    if (loop_) loop_->quit();
    showNotice(text);
    switch (wait) {
        case NoticeWait::NoWait:
            // The notice stays up, and the next key or click reaches eventFilter, which hides it.
            return;
        case NoticeWait::ForKey:
            hold(0);
            return;
        case NoticeWait::Timed:
            // A timed notice without a positive number of seconds waits like ForKey.
            hold(seconds > 0 ? seconds * 1000 : 0);
            return;
    }
}

void WidgetMessages::clearNotice() {
    if (window_) window_->hide();
    // Hiding also takes the filter off, so events are watched only while a notice is in use.
    if (filtering_ && qApp) {
        qApp->removeEventFilter(this);
        filtering_ = false;
    }
}

bool WidgetMessages::eventFilter(QObject* watched, QEvent* e) {
    const QEvent::Type t = e->type();
    if (t != QEvent::KeyPress && t != QEvent::MouseButtonPress) return false;
    if (loop_) {
        // A waiting notice takes the key or click that ends it.
        loop_->quit();
        return true;
    }
    // Nothing waits here, so the key or click just hides the notice and still goes on to its
    // target.
    clearNotice();
    return false;
}

void installWidgetServices() {
    services().messages = std::make_shared<WidgetMessages>();
    // The XML wrappers save through a file dialog into the folder remembered per window.
    XmlSaveHooks& xml = xmlSaveHooks();
    // getSaveFileName returns an empty string when the user cancels, and that is passed on
    // unchanged.
    xml.chooseFile = [](const QString& prompt, const QString& fileName, const QString& folder) {
        return QFileDialog::getSaveFileName(QApplication::activeWindow(), prompt,
                                            QDir(folder).filePath(fileName),
                                            QStringLiteral("XML (*.xml)"));
    };
    xml.rememberedFolder = [](const QString& key) {
        VariableSet vars;
        vars.read(WindowSettings(key, nullptr, nullptr).memstanice());
        // The array case is ruled out before std::get, which throws if the variable does not hold
        // a single Value. A missing variable or an array gives an empty folder.
        const Variable* v = vars.find(QStringLiteral("p_exportpath"));
        return v && !isArray(*v) ? textOf(std::get<Value>(*v)) : QString();
    };
    xml.rememberFolder = [](const QString& key, const QString& folder) {
        VariableSet vars;
        vars.set(QStringLiteral("p_exportpath"), Value(folder));
        try {
            vars.write(WindowSettings(key, nullptr, nullptr).memstanice());
        } catch (const std::exception&) {
            // Only the remembered folder is lost.
        }
    };
    xml.setClipboardText = [](const QString& text) { QGuiApplication::clipboard()->setText(text); };
    // Each text becomes one window argument in the same order, and the window is opened by name
    // through the factory; nothing is handed back to the caller.
    settingsHooks().openParameterWindow = [](const QString& window, const QStringList& args) {
        WindowArgs a;
        for (const QString& s : args) a << WindowArg(s);
        WindowFactory::instance().open(window, a);
    };
}

}  // namespace zelvar::knih
