// What the control and dialog tests share: the fakes with the dialogs registered, a window to
// put controls on, and the opening of a modal dialog through the registry with a script that
// drives it once it is on screen.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <functional>

#include "fakes.h"
#include "knih/controls/controlswindows.h"
#include "knih/data/dataset.h"
#include "knih/data/schema.h"
#include "knih/data/schemaupdate.h"
#include "knih/ui/windowfactory.h"
#include "printers.h"

namespace zelvar::knih {

// Types `text` into the widget key by key; QTest's own typing knows only ASCII.
inline void typeText(QWidget* w, const QString& text) {
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &release);
    }
}

// The table `zaznamy` (doklad, nazev, poznamka) of the open company, opened in `set` with
// the given rows; the fakes' program folder must be in place.
inline Cursor& openZaznamy(DataSet& set, const QStringList& doklady) {
    static bool declared = false;
    if (!declared) {
        declared = true;
        appSchema().add(TableDef(QStringLiteral("zaznamy"), QStringLiteral("qvrj"))
                            .c(QStringLiteral("doklad"), 10)
                            .c(QStringLiteral("nazev"), 40)
                            .m(QStringLiteral("poznamka"))
                            .index(QStringLiteral("doklad"), {QStringLiteral("doklad")}));
    }
    EXPECT_FALSE(createSystem());
    EXPECT_FALSE(createCompany(appState().gs_firma));
    QList<DataEntry> entries{{QStringLiteral("zaznamy"), QStringLiteral("qvrj"),
                              QStringLiteral("zaznamy"), QStringLiteral("doklad")}};
    EXPECT_FALSE(set.open(entries, QStringLiteral("test")));
    Cursor& c = set.cursor(QStringLiteral("zaznamy"));
    for (const QString& d : doklady)
        c.appendRow({{QStringLiteral("doklad"), d},
                     {QStringLiteral("nazev"), QStringLiteral("Položka ") + d},
                     {QStringLiteral("poznamka"), QStringLiteral("Záhlaví\r\nfaktury")}});
    EXPECT_TRUE(c.commit().ok());
    c.first();
    return c;
}

class ControlsTest : public ::testing::Test {
protected:
    ControlsTest() {
        appState().declared = true;
        registerControlsWindows();
    }
    ~ControlsTest() override {
        // A dialog is deleted with the window it was opened from.
        QList<QPointer<FBase>> open;
        for (FBase* w : FBase::openWindows()) open << w;
        for (const QPointer<FBase>& w : open) delete w.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    static WindowFactory& factory() { return WindowFactory::instance(); }

    // A shown, active window of the framework to hold controls.
    static FBase* window(const char* name = "okno") {
        auto* w = new FBase(QString::fromLatin1(name));
        w->resize(400, 300);
        return w;
    }
    static void activate(QWidget* w) {
        w->show();
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }

    // Opens `name` through the registry; `script` runs on the dialog once it is shown and must
    // close it.
    template <typename W>
    static WindowResult openWith(const char* name, const WindowArgs& args,
                                 std::function<void(W*)> script, QWidget* parent = nullptr) {
        bool ran = false;
        QTimer::singleShot(0, [&] {
            auto* w = qobject_cast<W*>(QApplication::activeModalWidget());
            ran = true;
            if (!w) {
                ADD_FAILURE() << "no modal " << name;
                if (QWidget* other = QApplication::activeModalWidget()) other->close();
                return;
            }
            w->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(w)) << name;
            script(w);
            if (w->isVisible()) {
                ADD_FAILURE() << "the script left " << name << " open";
                w->close();
            }
        });
        const WindowResult r = factory().open(QString::fromLatin1(name), args, parent);
        EXPECT_TRUE(ran) << name;
        return r;
    }

    testing::ScopedFakes fakes;
};

// A window registered in place of a dialog that answers at once without showing itself.
class AnsweringWindow : public FBase {
public:
    AnsweringWindow(const QString& name, Value answer, QStringList* calls, QWidget* parent)
        : FBase(name, parent), answer_(std::move(answer)), calls_(calls) {}

protected:
    bool init(const WindowRequest& request) override {
        if (calls_) *calls_ << name() + QStringLiteral("(") + argumentsText(request.args) + u')';
        setResult(answer_);
        release();
        return true;
    }

private:
    QString name() const { return windowName(); }
    Value answer_;
    QStringList* calls_;
};

inline void answerWith(const char* window, Value answer, QStringList* calls) {
    WindowFactory::instance().registerWindow(QString::fromLatin1(window), [=](QWidget* parent) {
        return new AnsweringWindow(QString::fromLatin1(window), answer, calls, parent);
    });
}

}  // namespace zelvar::knih
