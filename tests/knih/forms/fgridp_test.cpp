// The document items list offscreen, opened by a document window over an invoice header and
// its buffered items: the members and their enabling, the keys, the cumulation question, the
// rate change through the input dialog at the document's date, pasting from the clipboard as
// the context menu calls it, and resizing.
#include "knih/forms/fgridp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDropEvent>
#include <QMimeData>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include "itemsfixture.h"
#include "knih/data/cursor.h"
#include "knih/ui/windowfactory.h"

namespace zelvar::testing {
namespace {

// The document window: the invoice header and its items in its own set of tables.
class DocumentWindow : public FBase {
public:
    // The table name is set here because this window never goes through start(); the item list is
    // created as its child, and the header row with the document's dates lies in that table.
    explicit DocumentWindow(DataSet& set) : FBase(QStringLiteral("fakturye")), set_(set) {
        ftable = kHeader;
    }
    // Both windows must work in one set of tables: the list overrides no session of its own, yet
    // the first test expects it to report this very set.
    DataSet* dataSession() const override { return &set_; }

private:
    // Borrowed from the fixture, whose base part is built before this window and destroyed after
    // it.
    DataSet& set_;
};

// An item list as the invoice's: columns, and button handlers that record their calls.
class TestItems : public FGridp {
public:
    // The source is set in the constructor, before open() calls start(). Each column is bound as
    // table.field, so "radek" reads the field radek of the kItems table.
    explicit TestItems(QWidget* parent) : FGridp(QStringLiteral("fakturypol"), parent) {
        p_source = kItems;
        for (const char* f : {"radek", "klic", "text", "mnozstvi", "cena", "sazba_dph"}) {
            GridColumn c;
            c.name = QString::fromLatin1(f);
            c.caption = c.name;
            c.controlSource = kItems + QLatin1Char('.') + c.name;
            Grid1->addColumn(c);
        }
    }
    // Handlers add their own name instead of opening an editor or deleting a row, so a test can
    // check which one ran and that it ran once.
    QStringList calls;
    void pridat() override { calls << "pridat"; }
    void opravit() override { calls << "opravit"; }
    void vymazat() override { calls << "vymazat"; }
    void vybrat() override { calls << "vybrat"; }
};

// The input dialog as a test answers it: records its arguments, gives `answer`.
class AnsweringInput : public FBase {
public:
    // A function-local static, because the factory creates the dialog and the test never holds a
    // pointer to it. SetUp() doesn't reset it, so a test that depends on the answer sets it before
    // the call.
    static Value& answer() {
        static Value a;
        return a;
    }
    // Also static, and read after the dialog has gone. SetUp() clears it so that arguments from an
    // earlier test can't satisfy a later one.
    static WindowArgs& asked() {
        static WindowArgs a;
        return a;
    }
    AnsweringInput(QWidget* parent, const QString& name = QStringLiteral("input"))
        : FBase(name, parent) {}

protected:
    // The dialog finishes inside its own init(): it records the request, stores the result and
    // releases itself, so nothing waits for a user. A test sees the result as soon as the calling
    // operation returns.
    bool init(const WindowRequest& request) override {
        asked() = request.args;
        setResult(answer());
        release();
        return true;
    }
};

class FGridpTest : public ItemsFixture {
protected:
    void SetUp() override {
        ItemsFixture::SetUp();
        WindowFactory::instance().registerWindow(QStringLiteral("input"),
                                                 [](QWidget* p) { return new AnsweringInput(p); });
        // The import window is answered by the same recording class under another name, so the
        // drop test reads its arguments through AnsweringInput::asked() as well.
        WindowFactory::instance().registerWindow(QStringLiteral("ImportSystemy"), [](QWidget* p) {
            return new AnsweringInput(p, QStringLiteral("ImportSystemy"));
        });
        // The chooser is static and outlives a window, so it is emptied both before and after a
        // test; otherwise one test's choice would answer the next one's menu.
        FGridp::setPasteTargetChooser({});
        AnsweringInput::asked().clear();
    }
    void TearDown() override {
        // The list is a child of document_, and deleting it first detaches it from that parent, so
        // it isn't deleted twice. A test that never called open() leaves the pointer null, and
        // deleting null does nothing.
        delete items_;
        WindowFactory::instance().unregisterWindow(QStringLiteral("input"));
        WindowFactory::instance().unregisterWindow(QStringLiteral("ImportSystemy"));
        FGridp::setPasteTargetChooser({});
        QGuiApplication::clipboard()->clear();
    }

    // The header of "FV1" dated `vystaveni` / `uzp`, the items, and the item list opened by
    // the document window.
    TestItems& open(const Date& vystaveni = {}, const Date& uzp = {}) {
        // The header row has to exist before the list starts, since the rate change looks up the
        // rates by the document's dates. Both dates may be left empty, as in the tests where the
        // rates play no part.
        auto h = set.use(kHeader);
        EXPECT_TRUE(h) << h.error().message.toStdString();
        EXPECT_FALSE(h.value()->appendRow({{QStringLiteral("doklad"), QStringLiteral("FV1")},
                                           {QStringLiteral("dat_vyst"), vystaveni},
                                           {QStringLiteral("dat_uzp"), uzp}}));
        // Opens the items and stands on the first one before the list is built over them. Items a
        // test wants to see at the start must therefore be stored before open().
        source().first();
        items_ = new TestItems(&document_);
        EXPECT_TRUE(items_->start(WindowRequest{QStringLiteral("fakturypol"), {}, {}}));
        // Activation refreshes the buttons from the current item; the first test calls it again
        // after adding a row for the same reason.
        items_->activate();
        return *items_;
    }

    // Declared before items_ and built over the fixture's set, so the parent window exists
    // whenever open() creates the list.
    DocumentWindow document_{set};
    TestItems* items_ = nullptr;
};

TEST_F(FGridpTest, MembersCaptionsAndTheButtonsFollowTheCurrentItem) {
    TestItems& w = open();
    EXPECT_EQ(w.ftable, "polozka");
    EXPECT_EQ(w.ftitle, "Položky dokladu");
    EXPECT_EQ(w.windowClass(), "fgridp");
    EXPECT_EQ(w.gridRecordSource(), kItems);
    EXPECT_EQ(w.dataSession(), &set);
    struct Member {
        QPushButton* button;
        const char* caption;
        const char* tip;
    } members[] = {
        {w.Zpet, "&Zpět", "Ukončení činnosti a návrat do předchozího formuláře"},
        {w.Pridat, "&Přidat", "Přidání nového záznamu do seznamu položek"},
        {w.Opravit, "&Opravit", "Oprava aktuálního záznamu seznamu položek"},
        {w.Vymazat, "&Vymazat", "Vymazání aktuálního záznamu ze seznamu položek"},
        {w.Kopirovat, "&Kopírovat", "Vložení kopie aktuálního záznamu do seznamu položek"},
        {w.Ostatni, "O&statní", "Ostatní funkce"},
    };
    for (const Member& m : members) {
        EXPECT_EQ(m.button->text(), QString::fromUtf8(m.caption));
        EXPECT_EQ(m.button->toolTip(), QString::fromUtf8(m.tip));
    }
    // isHidden() is true for a widget hidden explicitly. The window hasn't been shown here, so
    // isVisible() would be false for the other buttons too and would prove nothing.
    EXPECT_TRUE(w.Ostatni->isHidden());
    EXPECT_EQ(w.Cobox2->toolTip(), "Nastavení typu položky");
    // No items: nothing to edit, delete or copy.
    for (QPushButton* b : {w.Opravit, w.Vymazat, w.Kopirovat, w.Ostatni})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    // Adding needs no current item, so it stays possible in an empty list.
    EXPECT_TRUE(w.Pridat->isEnabled());

    // The row is added straight to the set, behind the window's back. The buttons are checked
    // after activate(), which makes the list look at its items again.
    ASSERT_TRUE(vlozitpolozky(set, kItems, "Řádek", PasteTarget::Text, true));
    w.activate();
    for (QPushButton* b : {w.Opravit, w.Vymazat, w.Kopirovat, w.Ostatni})
        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
}

// One item is stored first, because with an empty list the edit and delete buttons are disabled
// and their keys would have nothing to act through.
TEST_F(FGridpTest, KeysOfTheGridActThroughTheButtons) {
    items({{1, "A"}});
    TestItems& w = open();
    struct Case {
        Qt::Key key;
        bool vyber;
        const char* call;
    } cases[] = {
        {Qt::Key_Return, false, "opravit"}, {Qt::Key_Enter, false, "opravit"},
        {Qt::Key_Return, true, "vybrat"},   {Qt::Key_F3, false, "vymazat"},
        {Qt::Key_Space, false, "pridat"},
    };
    // The vyber flag changes what Return means: with false it edits, with true it picks the item.
    // The calls are cleared on each pass so that the comparison shows exactly one handler per key.
    for (const Case& c : cases) {
        w.calls.clear();
        w.vyber = c.vyber;
        QKeyEvent e(QEvent::KeyPress, c.key, Qt::NoModifier);
        EXPECT_TRUE(w.mykeybgrid(&e));
        EXPECT_EQ(w.calls, QStringList{QString::fromLatin1(c.call)});
        // The grid must be usable again once the key has been handled, or the next key press would
        // not reach it.
        EXPECT_TRUE(w.Grid1->isEnabled());
    }
    // A key the list doesn't use has to return false, which leaves it to the grid's ordinary
    // handling.
    QKeyEvent other(QEvent::KeyPress, Qt::Key_F5, Qt::NoModifier);
    EXPECT_FALSE(w.mykeybgrid(&other));
}

TEST_F(FGridpTest, CumulationAsksFirstAndNoChangesNothing) {
    // The last two values of a row are the quantity and the price. Both rows agree in key and
    // rate, so they could be merged: whether they are depends on the answer alone.
    items({{1, "A", "", "", "", 21, "1", "1", "10"}, {2, "A", "", "", "", 21, "1", "2", "20"}});
    TestItems& w = open();
    fakes.messages->answers = {Answer::No};
    w.kumulace();
    ASSERT_EQ(fakes.messages->boxes.size(), 1u);
    EXPECT_EQ(fakes.messages->boxes[0].request.text,
              "Opravdu provést kumulaci položek se shodným katalogovým číslem?");
    EXPECT_EQ(fakes.messages->boxes[0].request.title, " Dotaz");
    // After No both rows are still there, which shows that the question comes before the merging
    // and not after it.
    EXPECT_EQ(source().count(), 2);

    fakes.messages->answers = {Answer::Yes};
    w.kumulace();
    // Quantities 1 + 2 give 3 and prices 10 + 20 give 30, in one remaining row numbered 1.
    EXPECT_EQ(listed(source()), QStringList{"1 A 3,000 30,00"});
    // Merging removes rows, so the list must end on a valid current item; the edit button shows
    // that it does.
    EXPECT_TRUE(w.Opravit->isEnabled());
}

TEST_F(FGridpTest, TheRateChangeAsksWithTheInputDialogAndUsesTheRatesOfTheDocumentsDate) {
    // Today (15 January 2024) the rates are 21/12; the document is of 2023 (21/15/10).
    rates({{2015, 1, 21, 15, 10}, {2024, 1, 21, 12, 0}});
    items({{1, "A", "", "", "", 15}, {2, "B", "", "", "", 21}, {3, "C", "", "", "", 15}});
    // Both dates fall in 2023, so the old rates apply whichever of the two is used. With today's
    // rates instead, 10 would be refused.
    TestItems& w = open(Date(2023, 12, 20), Date(2023, 12, 31));
    // The current item supplies the old rate. Standing on row 1, at 15, makes 15 the rate to be
    // replaced and the value offered in the dialog.
    ASSERT_TRUE(atRadek(source(), 1));

    AnsweringInput::answer() = Decimal(10);
    w.ostatni_zmenasazbydph();
    const WindowArgs& asked = AnsweringInput::asked();
    ASSERT_EQ(asked.size(), 5);
    // The arguments are positional: the current rate comes first, then at index 2 the input mask,
    // at 3 the prompt and at 4 the title. The value at index 1 isn't checked.
    EXPECT_EQ(numberOf(asked[0].value), Decimal(15));
    EXPECT_EQ(asked[2].text(), "99%");
    EXPECT_EQ(asked[3].text(), "Zadejte požadovanou sazbu DPH");
    EXPECT_EQ(asked[4].text(), "Změna sazby DPH");
    EXPECT_TRUE(fakes.messages->boxes.empty()) << fakes.messages->texts().join(" ").toStdString();
    // Rows 1 and 3 were at 15 and go to 10 together, though the cursor stood on row 1 alone; row 2
    // at 21 is left as it was.
    EXPECT_EQ(
        listed(source(), QStringLiteral("sazba_dph")),
        (QStringList{"1 A 1,000 0,00 10,00", "2 B 1,000 0,00 21,00", "3 C 1,000 0,00 10,00"}));
    // The window keeps the document's second reduced rate, 10 for 2023, and not today's.
    EXPECT_EQ(w.p_dphsnizena2, Decimal(10));

    // Cancelled: nothing changes.
    ASSERT_TRUE(atRadek(source(), 2));
    // A logical false in place of a number is how the dialog reports a cancel. It must not be
    // taken for the rate 0, which would be a valid new rate.
    AnsweringInput::answer() = false;
    w.ostatni_zmenasazbydph();
    EXPECT_EQ(listed(source(), QStringLiteral("sazba_dph")).value(1), "2 B 1,000 0,00 21,00");
}

TEST_F(FGridpTest, TheRateChangeOfADocumentOfTodaysPeriodRefusesAnOldRate) {
    rates({{2015, 1, 21, 15, 10}, {2024, 1, 21, 12, 0}});
    items({{1, "A", "", "", "", 15}, {2, "B", "", "", "", 21}, {3, "C", "", "", "", 15}});
    // Only the issue date is given and the other stays empty, so the issue date has to decide: in
    // February 2024 the rates are 21 and 12.
    TestItems& w = open(Date(2024, 2, 1));
    ASSERT_TRUE(atRadek(source(), 1));
    // 10 was a rate until the end of 2023 and is refused here with a message. The rows keep 15,
    // which the second attempt needs in order to find them.
    AnsweringInput::answer() = Decimal(10);
    w.ostatni_zmenasazbydph();
    EXPECT_EQ(fakes.messages->texts(), QStringList{"Zadejte platnou sazbu DPH."});
    // 12 is valid at the document's date. Rows 1 and 3 change in this one call, so the refused
    // attempt did not move either of them off the old rate.
    AnsweringInput::answer() = Decimal(12);
    w.ostatni_zmenasazbydph();
    EXPECT_EQ(
        listed(source(), QStringLiteral("sazba_dph")),
        (QStringList{"1 A 1,000 0,00 12,00", "2 B 1,000 0,00 21,00", "3 C 1,000 0,00 12,00"}));
}

TEST_F(FGridpTest, PastingFromTheClipboardAsTheContextMenuCallsIt) {
    catalog({{"K1", "KOD-1", "8590000000011", "Šroub M6", "ks", "21"},
             {"K2", "KOD-2", "8590000000028", "Matice M6", "bal", "12"}});
    TestItems& w = open();

    // Nothing on the clipboard.
    QGuiApplication::clipboard()->clear();
    // Called by name through the meta-object system. A renamed or no longer invokable method would
    // still compile, but invokeMethod() would return false and stop the test here.
    ASSERT_TRUE(QMetaObject::invokeMethod(&w, "vlozitpolozky"));
    EXPECT_EQ(fakes.messages->texts(), QStringList{"Není k dispozici kopie textu."});
    EXPECT_EQ(fakes.messages->boxes[0].request.title, "Upozornění");

    // The menu left without a choice.
    fakes.messages->boxes.clear();
    QGuiApplication::clipboard()->setText("8590000000011");
    // An empty optional means the menu was closed without a choice. The clipboard holds an EAN the
    // catalog knows, so a row would appear if the paste went on regardless.
    FGridp::setPasteTargetChooser([](QWidget*) { return std::nullopt; });
    ASSERT_TRUE(QMetaObject::invokeMethod(&w, "vlozitpolozky"));
    EXPECT_EQ(source().count(), 0);

    // Three EAN lines, one of them unknown.
    QGuiApplication::clipboard()->setText("8590000000011\n2000000000000\n8590000000028\n");
    FGridp::setPasteTargetChooser([](QWidget*) { return PasteTarget::Ean; });
    ASSERT_TRUE(QMetaObject::invokeMethod(&w, "vlozitpolozky"));
    EXPECT_TRUE(fakes.messages->boxes.empty());
    // The unknown middle line is skipped without leaving a gap in the row numbers: the two found
    // items become rows 1 and 2 in the order of the text, with quantity 1 and price 0.
    EXPECT_EQ(listed(source(), QStringLiteral("text")),
              (QStringList{"1 K1 1,000 0,00 Šroub M6", "2 K2 1,000 0,00 Matice M6"}));
    // The list was opened empty and isn't activated again here, so the paste itself must refresh
    // the buttons.
    EXPECT_TRUE(w.Opravit->isEnabled());
}

TEST_F(FGridpTest, ThePasteMenuOffersTheFiveTargetsWithTheirKeys) {
    QStringList entries;
    // Caption and key are joined into one string, so a single comparison covers the wording, the
    // shortcut letters and the order of the entries.
    for (const PasteMenuEntry& e : pasteMenuEntries())
        entries << e.caption + QStringLiteral(" (") + e.key + QLatin1Char(')');
    EXPECT_EQ(entries, (QStringList{"Vložit položky s kopií textu do popisu položky (P)",
                                    "Vložit položky s kopií textu do textu položky (T)",
                                    "Vložit položky s kopií textu do katalogového čísla (L)",
                                    "Vložit položky s kopií textu do kódu (K)",
                                    "Vložit položky s kopií textu do EAN (E)"}));
}

TEST_F(FGridpTest, TheOtherFunctionsMenuRenumbersAndSortsByDate) {
    items({{4, "B", "", "", "", 21, "1", "1", "0", {}, Date(2024, 1, 1)},
           {9, "A", "", "", "", 21, "1", "1", "0", {}, Date(2023, 1, 1)}});
    TestItems& w = open();
    // Renumbering closes the gaps and keeps the order: 4 and 9 become 1 and 2, with B still first.
    w.myostatni_menu(kMenuRadkovani);
    EXPECT_EQ(listed(source()), (QStringList{"1 B 1,000 0,00", "2 A 1,000 0,00"}));
    // B is dated 2024 and A 2023, so sorting by date swaps them, and the row numbers are given out
    // anew to match.
    w.myostatni_menu(kMenuTriditDatum);
    EXPECT_EQ(listed(source()), (QStringList{"1 A 1,000 0,00", "2 B 1,000 0,00"}));
    EXPECT_TRUE(fakes.messages->boxes.empty());
}

TEST_F(FGridpTest, ADroppedFileOpensTheImportWithTheWindow) {
    TestItems& w = open();
    QMimeData data;
    // The file is never created. The list hands its path on, and the recording window that stands
    // in for the import doesn't open it.
    data.setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/polozky.csv"))});
    // The grid is a scroll area, so drag and drop events arrive at its viewport and not at the
    // grid widget; sending them there follows the real route.
    QWidget* target = w.Grid1->viewport();
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton,
                          Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    // The source offers both copy and link, and the list must choose link: the file is read where
    // it lies and is neither moved nor copied.
    EXPECT_EQ(enter.dropAction(), Qt::LinkAction);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction | Qt::LinkAction, &data, Qt::LeftButton,
                    Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    const WindowArgs& args = AnsweringInput::asked();
    // The import gets two arguments: the list window itself, so that it knows where the items
    // belong, and the plain local path taken out of the file URL.
    ASSERT_EQ(args.size(), 2);
    EXPECT_EQ(args[0].object, &w);
    EXPECT_EQ(args[1].text(), "/tmp/polozky.csv");
}

TEST_F(FGridpTest, ResizingMovesTheButtonsGrowsTheGridAndKeepsTheMinimum) {
    TestItems& w = open();
    w.show();
    // The geometries are taken after show() and before the resize, because the expectations are
    // differences from them and not fixed positions.
    const QRect grid = w.Grid1->geometry();
    const QRect zpet = w.Zpet->geometry();
    const QRect ostatni = w.Ostatni->geometry();  // hidden: stays
    w.resize(w.width() + 50, w.height() + 40);
    QApplication::processEvents();
    // The corner stays and the size grows by the same 50 and 40 as the window. The Zpet button
    // moves 50 to the right and keeps its height on the form.
    EXPECT_EQ(w.Grid1->geometry(), QRect(grid.topLeft(), grid.size() + QSize(50, 40)));
    EXPECT_EQ(w.Zpet->geometry(), zpet.translated(50, 0));
    EXPECT_EQ(w.Ostatni->geometry(), ostatni);
    // The minimum is counted from the grid's corner, so it follows the layout: a grid at 10, 30
    // would give 375 by 98.
    EXPECT_EQ(w.minimumSize(), QSize(grid.left() + 365, grid.top() + 68));
    // The stored width has to follow the resize, or it would still describe the size before it.
    EXPECT_EQ(w.Finit.p_width, w.width());
}

}  // namespace
}  // namespace zelvar::testing
