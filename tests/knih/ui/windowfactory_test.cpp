/*
 * Checks the window registry behind WindowFactory: what open() gives back for a window with no
 * class yet, for one with a registered class and for a name it does not know. A name and its
 * arguments decide whether the window stays open, runs modal and returns an answer, or closes
 * before it is shown. The factory, the list of open windows and the application state are shared
 * by the tests, so the fixture cleans up after each one. A modal open() returns only after the
 * window closes, so the Esc press has to be queued with escapeModal() before the call.
 */
#include "knih/ui/windowfactory.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QTest>
#include <QTimer>

#include "fakes.h"
#include "knih/settings/hooks.h"
#include "knih/ui/stubwindow.h"
#include "knih/ui/widgetmessages.h"
#include "printers.h"

namespace zelvar::knih {
namespace {

// Counts the windows the registry shows.
class ShowCounter : public QObject {
public:
    // Installed on the application, the filter sees the events of every object in it, so windows
    // that open() creates and drops internally are noticed too.
    ShowCounter() { qApp->installEventFilter(this); }
    ~ShowCounter() override { qApp->removeEventFilter(this); }
    QStringList shown;

protected:
    // The cast passes over child widgets such as check boxes. Returning false lets each event go
    // on to its receiver, so counting does not change how a window behaves.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show)
            if (auto* w = qobject_cast<FBase*>(o)) shown << w->windowName();
        return false;
    }
};

// Presses Esc in the modal window once it is on screen.
void escapeModal(QStringList* seen = nullptr) {
    // The zero timer fires when an event loop next runs, and for a modal window that is the
    // window's own loop. Nothing is pressed if no StubWindow is modal at that moment, and then
    // seen stays empty.
    QTimer::singleShot(0, [seen] {
        if (auto* w = qobject_cast<StubWindow*>(QApplication::activeModalWidget())) {
            // Read before Esc, while the window still exists. The order is message, mode,
            // arguments, so a test finds the mode at index 1.
            if (seen) *seen << w->messageText() << w->modeText() << w->argumentsText();
            QTest::keyClick(w, Qt::Key_Escape);
        }
    });
}

class WindowFactoryTest : public ::testing::Test {
protected:
    WindowFactoryTest() { appState().declared = true; }
    // A stub that is not modal outlives its test, and a registration stays in the shared factory.
    // Both have to go, or a later test would find a window in openWindows() or a class in place of
    // the stub. The fakes are a member, so they still stand while this body runs.
    ~WindowFactoryTest() override {
        for (FBase* w : FBase::openWindows()) delete w;
        factory().unregisterWindow(QStringLiteral("katalogpar"));
        factory().unregisterWindow(QStringLiteral("sklady"));
    }
    static WindowFactory& factory() { return WindowFactory::instance(); }
    testing::ScopedFakes fakes;
};

TEST_F(WindowFactoryTest, AListNotBuiltYetOpensAsAStubNamingIt) {
    const WindowResult r = factory().open(QStringLiteral("faktury"), {false, "FakVyst"});
    EXPECT_TRUE(r.opened);
    auto* stub = qobject_cast<StubWindow*>(r.window.data());
    ASSERT_NE(stub, nullptr);
    EXPECT_TRUE(stub->isVisible());
    EXPECT_FALSE(stub->isModalWindow());
    EXPECT_EQ(stub->messageText(), QStringLiteral("Okno faktury bude doplněno."));
    EXPECT_EQ(stub->modeText(), QStringLiteral("Režim: bez režimu"));
    EXPECT_EQ(stub->argumentsText(), QStringLiteral("Argumenty: false, \"FakVyst\""));
    EXPECT_EQ(appState().g_screenforms, QStringList{"faktury"});
    EXPECT_TRUE(factory().isStub(QStringLiteral("faktury")));
}

// Both the text SELECT and a logical true ask for a picker and end in the mode SELECT. SELECT_XML
// is a mode of its own and takes further arguments.
TEST_F(WindowFactoryTest, APickerStubIsModalAndReturnsAnEmptyKey) {
    struct Case {
        const char* window;
        WindowArgs args;
        const char* mode;
    } cases[] = {
        {"adresy", {"SELECT"}, "Režim: SELECT"},
        {"sklady", {true}, "Režim: SELECT"},
        {"intrastatseznam", {"SELECT_XML", "fu", ""}, "Režim: SELECT_XML"},
    };
    for (const Case& c : cases) {
        QStringList seen;
        // One call presses Esc once, so each case queues its own.
        escapeModal(&seen);
        const WindowResult r = factory().open(QString::fromLatin1(c.window), c.args);
        EXPECT_TRUE(r.opened);
        ASSERT_EQ(seen.size(), 3) << c.window;
        EXPECT_EQ(seen[1], QString::fromUtf8(c.mode));
        // The type is checked apart from the content: a picker left without a choice answers with
        // an empty text, not with a missing value.
        ASSERT_EQ(typeOf(r.value), ValueType::Text) << c.window;
        EXPECT_EQ(textOf(r.value), QString());
        EXPECT_EQ(r.window, nullptr);
    }
    EXPECT_EQ(appState().g_screenformcount, 0);
}

TEST_F(WindowFactoryTest, AnInputDialogLeftWithoutAnswerGivesFalse) {
    escapeModal();
    const WindowResult r =
        factory().open(QStringLiteral("input"), {Decimal(1), "999", "999", "Počet", "Tisk"});
    // Esc gives a logical false here, where a picker gives an empty text.
    ASSERT_EQ(typeOf(r.value), ValueType::Logical);
    EXPECT_FALSE(logicalOf(r.value));
}

TEST_F(WindowFactoryTest, InitulozStubClosesWithoutShowing) {
    ShowCounter counter;
    // The word is recognised as the first argument and also after another one.
    for (const WindowArgs& args : {WindowArgs{"INITULOZ"}, WindowArgs{"P", "INITULOZ"}}) {
        const WindowResult r = factory().open(QStringLiteral("objednavkypar"), args);
        EXPECT_TRUE(r.opened);
        EXPECT_EQ(r.window, nullptr);
    }
    for (const char* name : {"ukolypripomenuti", "primykanalkb"})
        factory().open(QString::fromLatin1(name));
    factory().open(QStringLiteral("kurzy"), {"AUTOMATICKY"});
    // Objects given to deleteLater() wait for an event loop, and none runs here. Without this line
    // they could still be listed in openWindows().
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(counter.shown.isEmpty()) << counter.shown.join(',').toStdString();
    EXPECT_TRUE(FBase::openWindows().isEmpty());
    EXPECT_EQ(appState().g_screenformcount, 0);
}

TEST_F(WindowFactoryTest, NamesInAnyCaseAndUnknownNames) {
    escapeModal();
    EXPECT_TRUE(factory().open(QStringLiteral("SQLNastaveni"), {"CreateSQLHandle"}).opened);
    EXPECT_FALSE(factory().isKnown(QStringLiteral("neznamy")));
    EXPECT_FALSE(factory().open(QStringLiteral("neznamy")).opened);
}

// A parameter window as the areas will build it: with INITULOZ it saves its defaults as its OK
// button does and closes unseen.
class KatalogPar : public FBase {
public:
    explicit KatalogPar(QWidget* parent) : FBase(QStringLiteral("katalogpar"), parent) {
        auto* cena = new QCheckBox(this);
        cena->setObjectName(QStringLiteral("ChbCenaSDph"));
        cena->setChecked(true);
    }

protected:
    // Saving comes before release(), while the check box is still there to be read. The result
    // stays true, because a window that closes itself this way has not refused to open.
    bool init(const WindowRequest& request) override {
        if (request.mode == OpenMode::InitUloz) {
            savevariables();
            release();
        }
        return true;
    }
};

TEST_F(WindowFactoryTest, ARegisteredWindowReplacesItsStubAndServesGetparametr) {
    installWidgetServices();
    factory().registerWindow(QStringLiteral("katalogpar"),
                             [](QWidget* parent) { return new KatalogPar(parent); });
    EXPECT_FALSE(factory().isStub(QStringLiteral("katalogpar")));
    EXPECT_FALSE(factory().stubNames().contains(QStringLiteral("katalogpar")));
    ShowCounter counter;
    FBase caller(QStringLiteral("katalog"));
    // The caller lives on the stack, so Qt must not delete it when it closes.
    caller.setAttribute(Qt::WA_DeleteOnClose, false);
    // The check box ChbCenaSDph is asked for as pm_CenaSDph, and its checked state comes back as
    // the number 1, not as a logical value.
    const Value v = caller.getparametr(QStringLiteral("katalogpar"), QStringLiteral("pm_CenaSDph"));
    ASSERT_EQ(typeOf(v), ValueType::Number);
    EXPECT_EQ(numberOf(v), Decimal(1));
    EXPECT_TRUE(counter.shown.isEmpty());
    // The hooks are shared state, so this one is emptied for the tests that follow.
    settingsHooks().openParameterWindow = {};
}

TEST_F(WindowFactoryTest, AWindowThatRefusesDoesNotOpen) {
    // A false from init() makes open() fail. No posted events are sent before the checks, so the
    // refused window must be off the list and out of the count when open() returns.
    struct Refusing : FBase {
        using FBase::FBase;
        bool init(const WindowRequest&) override { return false; }
    };
    factory().registerWindow(QStringLiteral("sklady"),
                             [](QWidget* p) { return new Refusing(QStringLiteral("sklady"), p); });
    const WindowResult r = factory().open(QStringLiteral("sklady"));
    EXPECT_FALSE(r.opened);
    EXPECT_TRUE(FBase::openWindows().isEmpty());
    EXPECT_EQ(appState().g_screenformcount, 0);
}

}  // namespace
}  // namespace zelvar::knih
