/*
 * Opens the report date dialog through the window registry and checks what it exchanges with the
 * object that called it. The dialog gets a flag for showing the date kind choice and a pointer to
 * the caller, whose properties p_datum and p_typ_datum it reads and writes. The date goes back on
 * confirming, while the kind reaches the caller as soon as it changes. The window's result is
 * false after Dále and true after Zpět or Esc. A confirmed kind is also remembered for later
 * openings, so the order of the openings inside the kind test matters.
 */
#include "knih/controls/datumsestavy.h"

#include "helpers.h"
#include "knih/controls/qvrtext.h"

namespace zelvar::knih {
namespace {

// The calling window's variables.
class Caller : public QObject {
public:
    // Both values are stored as dynamic properties, so the dialog can reach them by name through a
    // plain QObject pointer. The date is wrapped as a Value, the same type that datum() asks for
    // when reading it back.
    Caller(Value datum, int typ) {
        setProperty("p_datum", QVariant::fromValue(datum));
        setProperty("p_typ_datum", typ);
    }
    Value datum() const { return property("p_datum").value<Value>(); }
    int typ() const { return property("p_typ_datum").toInt(); }
};

class DatumsestavyTest : public ControlsTest {
protected:
    // The base constructor runs first, so the fakes are in place when the company directory is
    // asked for.
    DatumsestavyTest() { QDir(appState().companyDir()).mkpath(QStringLiteral(".")); }
};

TEST_F(DatumsestavyTest, TheWindowWithAndWithoutTheKindChoice) {
    int fullHeight = 0;
    Caller caller(Date(), 0);
    openWith<Datumsestavy>("datumsestavy", {true, &caller}, [&](Datumsestavy* d) {
        EXPECT_EQ(d->windowTitle(), QStringLiteral("Zadejte datum sestavy"));
        EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("Lbl1"))->text(),
                  QStringLiteral("Zadejte datum sestavy"));
        EXPECT_EQ(d->findChild<QLabel*>(QStringLiteral("Lbl2"))->text(),
                  QStringLiteral("Pro výběr použít"));
        EXPECT_EQ(d->findChild<QPushButton*>(QStringLiteral("CmdDatum"))->text(),
                  QStringLiteral("..."));
        QStringList kinds;
        for (int i = 0; i < d->cobTypDatum()->count(); ++i) kinds << d->cobTypDatum()->itemText(i);
        EXPECT_EQ(kinds, (QStringList{"Datum vystavení", "Datum zaúčtování", "Datum UZP"}));
        EXPECT_TRUE(d->cobTypDatum()->isVisible());
        EXPECT_EQ(d->cmdUlozit()->text(), QStringLiteral("&Dále"));
        EXPECT_EQ(d->cmdZpet()->text(), QStringLiteral("&Zpět"));
        fullHeight = d->height();
        d->close();
    });
    // The flag false hides the combo and its label and makes the window lower. This opening has to
    // come second, because it compares against the height that the first one stored.
    openWith<Datumsestavy>("datumsestavy", {false, &caller}, [&](Datumsestavy* d) {
        EXPECT_FALSE(d->cobTypDatum()->isVisible());
        EXPECT_FALSE(d->findChild<QLabel*>(QStringLiteral("Lbl2"))->isVisible());
        EXPECT_LT(d->height(), fullHeight);
        d->close();
    });
}

TEST_F(DatumsestavyTest, DaleWritesTheDateZpetAndEscLeaveIt) {
    // An empty caller date is shown as the fake clock's 15.01.2024. That default reaches the
    // caller on Dále, while Zpět leaves the caller's date empty although the box showed one.
    struct Case {
        const char* what;
        Value callerDate;
        QString shown;
        std::function<void(Datumsestavy*)> act;
        Value result;
        Value afterwards;
    } cases[] = {
        {"Dále without a caller date", Date(), "15.01.2024",
         [](Datumsestavy* d) { d->cmdUlozit()->click(); }, false, Date(2024, 1, 15)},
        {"Dále with a typed date", Date(2023, 12, 31), "31.12.2023",
         [](Datumsestavy* d) {
             // Selecting the old date first lets the typed one replace it instead of being
             // inserted into it.
             d->txtDatum()->selectAll();
             typeText(d->txtDatum(), QStringLiteral("30.11.2023"));
             d->cmdUlozit()->click();
         },
         false, Date(2023, 11, 30)},
        {"Zpět", Date(), "15.01.2024",
         [](Datumsestavy* d) {
             typeText(d->txtDatum(), QStringLiteral("x"));
             d->cmdZpet()->click();
         },
         true, Date()},
        {"Esc", Date(2023, 12, 31), "31.12.2023",
         [](Datumsestavy* d) { QTest::keyClick(d->txtDatum(), Qt::Key_Escape); }, true,
         Date(2023, 12, 31)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh caller for every case keeps the date written by one case out of the next.
        Caller caller(c.callerDate, 0);
        const WindowResult r =
            openWith<Datumsestavy>("datumsestavy", {true, &caller}, [&](Datumsestavy* d) {
                EXPECT_EQ(d->txtDatum()->text(), c.shown);
                c.act(d);
            });
        EXPECT_EQ(r.value, c.result);
        EXPECT_EQ(caller.datum(), c.afterwards);
    }
}

TEST_F(DatumsestavyTest, TheKindIsBoundAndRemembered) {
    Caller caller(Date(), 0);
    openWith<Datumsestavy>("datumsestavy", {true, &caller}, [&](Datumsestavy* d) {
        EXPECT_EQ(d->cobTypDatum()->currentIndex(), 0);  // initially "Datum vystavení"
        // The kind is stored as the combo index plus 1. Merely opening the dialog turns the
        // caller's 0 into 1, and choosing index 2 writes 3 before any button is pressed.
        EXPECT_EQ(caller.typ(), 1);
        d->cobTypDatum()->setCurrentIndex(2);
        EXPECT_EQ(caller.typ(), 3);
        d->cmdUlozit()->click();
    });
    // A new opening (after a restart of the program) shows the remembered kind; with the
    // choice hidden the caller's variable still ends with it.
    Caller later(Date(), 0);
    // Cancelling does not undo the kind: the remembered 3 is in the caller's variable and in the
    // returned object although Zpět closed the window.
    const WindowResult r =
        openWith<Datumsestavy>("datumsestavy", {false, &later}, [&](Datumsestavy* d) {
            EXPECT_EQ(d->cobTypDatum()->currentText(), QStringLiteral("Datum UZP"));
            d->cmdZpet()->click();
        });
    EXPECT_EQ(later.typ(), 3);
    EXPECT_EQ(r.object.value(QStringLiteral("p_typ_datum")).toInt(), 3);
    // Zpět remembers nothing.
    openWith<Datumsestavy>("datumsestavy", {true, &later}, [&](Datumsestavy* d) {
        d->cobTypDatum()->setCurrentIndex(1);
        d->cmdZpet()->click();
    });
    openWith<Datumsestavy>("datumsestavy", {true, &later}, [&](Datumsestavy* d) {
        // Index 1 was chosen and then cancelled, so the remembered index 2 from the first opening
        // shows again.
        EXPECT_EQ(d->cobTypDatum()->currentIndex(), 2);
        d->close();
    });
}

TEST_F(DatumsestavyTest, ThePickerButtonAndF2ReplaceTheDate) {
    QStringList calls;
    // Replaces the picker with a window that answers 29 February at once and logs its call, so no
    // second modal window has to be driven from inside the script.
    answerWith("kalendar", Date(2024, 2, 29), &calls);
    Caller caller(Date(2024, 1, 31), 0);
    const WindowResult r =
        openWith<Datumsestavy>("datumsestavy", {true, &caller}, [&](Datumsestavy* d) {
            QTest::keyClick(d->txtDatum(), Qt::Key_F2);  // clicks "..."
            EXPECT_EQ(d->txtDatum()->text(), QStringLiteral("29.02.2024"));
            EXPECT_TRUE(d->txtDatum()->hasFocus());
            d->cmdUlozit()->click();
        });
    // One entry shows that F2 opened the picker once and passed it the date in the box, not
    // today's.
    EXPECT_EQ(calls, QStringList{"kalendar(31.01.2024)"});
    EXPECT_EQ(caller.datum(), Value{Date(2024, 2, 29)});
    EXPECT_EQ(r.object.value(QStringLiteral("p_datum")).value<Date>(), Date(2024, 2, 29));
}

}  // namespace
}  // namespace zelvar::knih
