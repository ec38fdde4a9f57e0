// The picker protocol end to end through the window registry: the sample list opened as a
// modal picker gives back the key, the row, the row as XML or the marked keys; "SEZNAM" is
// limited by the condition passed with it; Hledat; Czech order of a list.
#include "knih/forms/picker.h"

#include <gtest/gtest.h>

#include "../ui/printers.h"
#include "samplelist.h"

namespace zelvar::testing {
namespace {

class PickerTest : public ListFixture {
protected:
    // Runs `act` on the sample list once it is shown (inside its modal session).
    static void whenOpen(std::function<void(SampleList&)> act) {
        // The function holds a shared pointer to itself, so it stays alive between timer shots
        // after `whenOpen` has returned.
        auto attempt = std::make_shared<std::function<void()>>();
        *attempt = [act, attempt] {
            // The window may not exist yet, or may exist without being shown. In both cases the
            // check runs again after 10 ms, so `act` meets a visible window.
            auto* w = dynamic_cast<SampleList*>(FBase::findOpen(kSampleList));
            if (!w || !w->isVisible()) {
                QTimer::singleShot(10, *attempt);
                return;
            }
            act(*w);
            *attempt = nullptr;  // breaks the cycle
        };
        // Opening a picker blocks in its modal loop, so `whenOpen` must be called before the open.
        // The timer then fires inside that loop.
        QTimer::singleShot(0, *attempt);
    }
    static void goTo(SampleList& w, const QString& ico) {
        Cursor* c = w.listSource();
        ASSERT_TRUE(c);
        // Finding the row moves the table's cursor alone. The grid and the buttons have to be
        // brought in line afterwards, or a key press or click would act on the state of the former
        // row.
        ASSERT_TRUE(c->locate([&](const Cursor& r) { return r.text("ico") == ico; }))
            << ico.toStdString();
        w.Grid1->syncToCursor();
        w.refreshButtons();
    }
    static void pickWithEnter(SampleList& w, const QString& ico) {
        goTo(w, ico);
        w.Grid1->setFocus();
        QTest::keyClick(w.Grid1, Qt::Key_Return);
    }
};

// `act` runs inside the modal session and must end by closing the window, since the open call
// returns only then. `check` gets the result afterwards.
struct PickCase {
    const char* name;
    OpenMode mode;
    std::function<void(SampleList&)> act;
    std::function<void(const PickerResult&)> check;
};

// The fields follow the order of the table's columns. The note and the date were not filled in and
// still appear as empty elements, and the text ends with a line break.
const QString kChalupaXml = QStringLiteral(
    "<?xml version=\"1.0\"?><testadresy><ico>30</ico><nazev>Chalupa</nazev>"
    "<mesto>Brno</mesto><poznamka></poznamka><dat_zmeny></dat_zmeny></testadresy>\n");

TEST_F(PickerTest, PickersGiveBackWhatTheirModeAsks) {
    const std::vector<PickCase> cases{
        {"EnterPicksTheKey", OpenMode::Select, [](SampleList& w) { pickWithEnter(w, "30"); },
         [](const PickerResult& r) {
             EXPECT_TRUE(r.picked());
             EXPECT_EQ(r.key(), Value(QStringLiteral("30")));
         }},
        {"EscGivesAnEmptyKey", OpenMode::Select,
         [](SampleList& w) {
             goTo(w, "30");
             QTest::keyClick(w.Grid1, Qt::Key_Escape);
         },
         [](const PickerResult& r) {
             // `opened` and `picked` are separate: a cancelled picker did open, which tells it
             // from a list that refused to.
             EXPECT_TRUE(r.opened());
             EXPECT_FALSE(r.picked());
             EXPECT_EQ(r.key(), Value(QString()));
         }},
        {"ZpetGivesAnEmptyKey", OpenMode::Select, [](SampleList& w) { w.Zpet->click(); },
         [](const PickerResult& r) { EXPECT_EQ(r.key(), Value(QString())); }},
        {"ObjectGivesTheRow", OpenMode::SelectObject, [](SampleList& w) { pickWithEnter(w, "30"); },
         [](const PickerResult& r) {
             EXPECT_TRUE(r.picked());
             // One entry for each of the five columns of the sample table, the empty ones
             // included. The entries wrap a `Value`, hence the unwrapping in the next lines.
             EXPECT_EQ(r.row().size(), 5);
             EXPECT_EQ(r.row().value("nazev").value<Value>(), Value(QStringLiteral("Chalupa")));
             EXPECT_EQ(r.row().value("mesto").value<Value>(), Value(QStringLiteral("Brno")));
         }},
        {"ObjectCancelledIsEmpty", OpenMode::SelectObject, [](SampleList& w) { w.Zpet->click(); },
         [](const PickerResult& r) {
             EXPECT_FALSE(r.picked());
             EXPECT_TRUE(r.row().isEmpty());
         }},
        {"XmlGivesTheRowAsXml", OpenMode::SelectXml, [](SampleList& w) { pickWithEnter(w, "30"); },
         [](const PickerResult& r) { EXPECT_EQ(r.xml(), kChalupaXml); }},
        {"PrenosGivesTheMarkedKeys", OpenMode::Prenos,
         [](SampleList& w) {
             // The second "20" takes back the first: the marks go 20, then 20 and 40, then 40,
             // then 40 and 50.
             for (const char* ico : {"20", "40", "20", "50"}) {
                 goTo(w, ico);
                 w.Vybrat->click();  // marks or unmarks, the list stays open
                 EXPECT_TRUE(w.isVisible());
             }
             w.Zpet->click();
         },
         [](const PickerResult& r) {
             // In this mode `Zpet` is the normal way out, and the marks made until then count as
             // picked.
             EXPECT_TRUE(r.picked());
             EXPECT_EQ(r.marked(), (QStringList{"40", "50"}));
         }},
    };
    fivePartners();
    for (const PickCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Capturing `c` by reference works because `openPicker` below does not return before the
        // session has ended, within the same pass of the loop.
        whenOpen([&](SampleList& w) {
            EXPECT_TRUE(w.isModalWindow());
            EXPECT_FALSE(w.Vybrat->isHidden());
            EXPECT_FALSE(w.windowFlags() & Qt::WindowMinimizeButtonHint);
            EXPECT_EQ(w.p_mode, openModeText(c.mode));
            c.act(w);
        });
        c.check(openPicker(kSampleList, c.mode));
        // The window must be gone from the registry before the next pass, or `findOpen` could hand
        // the old one to the next `act`.
        EXPECT_EQ(FBase::findOpen(kSampleList), nullptr);
    }
}

TEST_F(PickerTest, TrueAsTheModeIsSelectAndADefaultKeyOpensOnItsRow) {
    fivePartners();
    whenOpen([](SampleList& w) {
        EXPECT_EQ(w.p_mode, "SELECT");
        // Without a default key the list starts on its first row, which in key order is "10".
        EXPECT_EQ(current(w), "10");
        pickWithEnter(w, "20");
    });
    // Goes through the factory directly with a bare true as argument. The plain `value` of the
    // result is the key.
    EXPECT_EQ(WindowFactory::instance().open(kSampleList, {WindowArg(true)}).value,
              Value(QStringLiteral("20")));

    whenOpen([](SampleList& w) {
        EXPECT_EQ(current(w), "40");
        // Enter is pressed without moving first, so the key returned also proves that the default
        // key set the real current row and not just the highlight.
        QTest::keyClick(w.Grid1, Qt::Key_Return);
    });
    const PickerResult r =
        openPicker(kSampleList, OpenMode::Select, {.defaultKey = QStringLiteral("40")});
    EXPECT_EQ(r.key(), Value(QStringLiteral("40")));

    // A key that is not there: the first row.
    whenOpen([](SampleList& w) {
        EXPECT_EQ(current(w), "10");
        w.Zpet->click();
    });
    openPicker(kSampleList, OpenMode::Select, {.defaultKey = QStringLiteral("77")});
}

TEST_F(PickerTest, SeznamIsAModalListLimitedByItsCondition) {
    fivePartners();
    whenOpen([](SampleList& w) {
        EXPECT_TRUE(w.isModalWindow());
        EXPECT_EQ(w.p_mode, "SEZNAM");
        EXPECT_TRUE(w.Vybrat->isHidden());
        EXPECT_EQ(w.selrelation, Condition::equals("mesto", "Brno"));
        // Adam and Chalupa are the two partners from Brno, so the condition has reached the table
        // and not merely the window's field.
        EXPECT_EQ(keys(w), (QStringList{"10", "30"}));
        EXPECT_EQ(current(w), "10");
        w.Zpet->click();
    });
    const PickerResult r = openPicker(kSampleList, OpenMode::Seznam,
                                      {.condition = Condition::equals("mesto", "Brno")});
    // The list was shown but offers no choice, so leaving it does not count as a pick.
    EXPECT_TRUE(r.opened());
    EXPECT_FALSE(r.picked());
}

TEST_F(PickerTest, PrenosFillsTheCallersArray) {
    fivePartners();
    QStringList p_grpprenos{"stary"};
    whenOpen([](SampleList& w) {
        goTo(w, "30");
        w.Vybrat->click();
        w.Zpet->click();
    });
    EXPECT_TRUE(prenos(kSampleList, p_grpprenos));
    // The result replaces the earlier content, so "stary" is gone and not merely joined by "30".
    EXPECT_EQ(p_grpprenos, QStringList{"30"});

    // A list that does not open leaves the array alone.
    WindowFactory::instance().registerWindow(kSampleList, [](QWidget*) { return nullptr; });
    // The factory registered above gives back no window, so `prenos` reports false and must not
    // clear the array.
    EXPECT_FALSE(prenos(kSampleList, p_grpprenos));
    EXPECT_EQ(p_grpprenos, QStringList{"30"});
}

TEST_F(PickerTest, HledatFindsAndContinuesAndWithoutAMatchReturnsToTheStartRow) {
    fivePartners();
    // Has to be set before `shown`, since the list chooses between its two kinds of search
    // controls in its constructor.
    incremental = false;
    SampleList* w = shown();
    ASSERT_TRUE(w);
    // IČ: an exact match.
    w->Txtbox1->setText("40");
    w->Hledat->click();
    EXPECT_EQ(current(*w), "40");
    EXPECT_FALSE(w->locfirst);
    EXPECT_TRUE(w->Grid1->hasFocus());
    // "4" is only the beginning of "40", and the search by IČ wants the whole key, so nothing is
    // found and the current row stays.
    w->Txtbox1->setText("4");
    w->Hledat->click();
    // The trailing spaces belong to the message and are part of the comparison.
    ASSERT_EQ(fakes.messages->texts(), QStringList{"Zápis nenalezen        "});
    EXPECT_EQ(fakes.messages->boxes[0].request.title, " Upozornění");
    EXPECT_EQ(current(*w), "40");
    EXPECT_TRUE(w->locfirst);

    // Names: contained, letter case aside; Ctrl+Down goes on from the row found.
    Q_EMIT w->Cobox1->activated(1);
    // `setCurrentIndex` does not send `activated`, which Qt keeps for choices made by the user, so
    // the line above sends it by hand.
    w->Cobox1->setCurrentIndex(1);
    EXPECT_TRUE(w->Txtbox1->text().isEmpty());
    // Of the five names, Hora and Chalupa contain an h in either case. Chalupa has it as the
    // second letter, so a search by beginning would miss it.
    QTest::keyClicks(w->Txtbox1, "H");
    QTest::keyClick(w->Txtbox1, Qt::Key_Return);  // leaving the box searches
    EXPECT_EQ(current(*w), "20");                 // Hora
    QTest::keyClick(w->Grid1, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(current(*w), "30");  // Chalupa
    fakes.messages->boxes.clear();
    // No later name contains an h, so the search reports that and goes back to the row it started
    // from.
    QTest::keyClick(w->Grid1, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(fakes.messages->texts(), QStringList{"Zápis nenalezen        "});
    EXPECT_EQ(current(*w), "30");
    // `shown` hands the window over to the test, which has to delete it.
    delete w;
}

TEST_F(PickerTest, CzechCollationPutsChAfterH) {
    fivePartners();
    for (const bool czech : {false, true}) {
        SCOPED_TRACE(czech);
        appState().zelvar.p_czechcollate = czech;
        SampleList* w = open();
        ASSERT_TRUE(w);
        w->setSelorder(QStringLiteral("testadresy.nazev"));
        w->selrelation = Condition::notEmpty("nazev");
        // The order and the condition are just stored until `selgrid` rebuilds the list with them.
        w->selgrid();
        // In Czech, "ch" is a letter of its own between h and i, so Chalupa (30) follows Hora
        // (20). Compared letter by letter it starts with c and comes before Dvořák (40).
        const QStringList expected = czech ? QStringList{"10", "40", "20", "30", "50"}
                                           : QStringList{"10", "30", "40", "20", "50"};
        EXPECT_EQ(keys(*w), expected);  // Adam, (Chalupa,) Dvořák, Hora, (Chalupa,) Novák
        delete w;
    }
}

}  // namespace
}  // namespace zelvar::testing
