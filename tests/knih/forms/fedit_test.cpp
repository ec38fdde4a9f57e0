// The edit window offscreen over a sample edit window of a small test table: Zpět, Esc and the
// close box revert, Uložit checks and saves, Další and PgDn start a new row, the field-leave
// validation before a save by access key, the linked files' temporary key, the posting button
// and the SQL empty date.
#include "knih/forms/fedit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "fakes.h"
#include "knih/core/appstate.h"
#include "knih/data/dataset.h"
#include "knih/data/schema.h"
#include "knih/data/schemaupdate.h"
#include "knih/records/qvrappf.h"
#include "knih/ui/windowfactory.h"

namespace zelvar::testing {
namespace {

const QString kTable = QStringLiteral("feditvzor");
const QString kFault = QStringLiteral("Není zadán název");
const QString kNegative = QStringLiteral("Částka nesmí být záporná");
const QString kAskZpet = QStringLiteral("Opravdu přerušit editaci dokladu bez uložení ?");

// appSchema() is shared by the whole process while SetUp calls this before each test, so the flag
// keeps the table from being added twice.
void declareTable() {
    static bool done = false;
    if (done) return;
    done = true;
    appSchema().add(TableDef(kTable, QStringLiteral("qvrs"))
                        .c(QStringLiteral("doklad"), 10, RefKind::Document)
                        .c(QStringLiteral("nazev"), 40)
                        .d(QStringLiteral("datum"))
                        .n(QStringLiteral("castka"), 14, 2)
                        .c(QStringLiteral("jukod"), 5)
                        .c(QStringLiteral("pumucet"), 6)
                        .c(QStringLiteral("puducet"), 6)
                        .c(QStringLiteral("text"), 40)
                        .index(QStringLiteral("doklad"), {QStringLiteral("doklad")}));
}

// The controlSource property ties the field to a column. It is set before the window starts, and
// may be a bare column or, as for the date, table.column.
QLineEdit* field(QWidget* parent, const char* name, const char* source, int top) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setProperty("controlSource", QLatin1String(source));
    e->setGeometry(10, top, 200, 24);
    return e;
}

// The sample edit window: the number, name, date and amount of a row; a name must be given and
// an amount may not be negative.
class SampleEdit : public FEdit {
public:
    // With set null the window has to find its tables through the window it is opened from, as in
    // the test with OwnerList.
    SampleEdit(const QString& name, DataSet* set, QWidget* parent = nullptr)
        : FEdit(name, parent, set) {
        ftable = kTable;
        resize(560, 240);
        TxtDoklad = field(this, "TxtDoklad", "doklad", 60);
        TxtNazev = field(this, "TxtNazev", "nazev", 90);
        TxtDatum = field(this, "TxtDatum", "feditvzor.datum", 120);
        TxtCastka = field(this, "TxtCastka", "castka", 150);
        TxtText = field(this, "TxtText", "text", 180);
    }

    QLineEdit* TxtDoklad;
    QLineEdit* TxtNazev;
    QLineEdit* TxtDatum;
    QLineEdit* TxtCastka;
    QLineEdit* TxtText;
    QStringList actions;  // every opening handler's action
    bool askOnZpet = false;

    using FEdit::setKontaceShown;

protected:
    // The action decides which row is edited: pridat and kActionNew append a blank one, kopirovat
    // appends a copy, and an empty action stays on the current row. append and gather return an
    // error, if any, and false from here reports that the row could not be opened.
    bool openRow(const QString& action, const WindowRequest&) override {
        actions << action;
        Cursor* t = table();
        if (!t) return false;
        if (action == QLatin1String("pridat") || action == kActionNew) {
            if (t->append()) return false;
        } else if (action == QLatin1String("kopirovat")) {
            // The values are read before append(), which moves the cursor to the new row. The
            // document number is cleared afterwards, so a copy does not carry the number of its
            // source.
            const RecordValues copy = scatter(*t);
            if (t->append() || gather(*t, copy)) return false;
            t->set(QStringLiteral("doklad"), QString());
        }
        TxtDoklad->setFocus();
        return true;
    }

    // Looks at the text in the field, not at the row. The returned fault carries both the message
    // and the field that is to get the focus; nullopt lets the save go on.
    std::optional<EditFault> checkFields() override {
        if (TxtNazev->text().trimmed().isEmpty()) return EditFault{kFault, TxtNazev};
        return std::nullopt;
    }

    // Refusing with false makes the edit window put the former value back, as the access key test
    // shows with -5. The warning itself is given here.
    bool validField(const QString& name, const Value& value) override {
        if (name == QLatin1String("castka") && numberOf(value) < Decimal(0)) {
            messages().warning(kNegative);
            return false;
        }
        return true;
    }

    // Asks if the test wants it and the row has changes. On No it returns before the base method,
    // which is the one that reverts and closes, so window and changes stay.
    void zpet() override {
        Cursor* t = table();
        if (askOnZpet && t && t->rowChanged() && !messages().ask(kAskZpet)) return;
        FEdit::zpet();
    }
};

// A window the edit window opens, standing for the linked-files and posting windows: records
// its arguments and works without showing itself.
class RecordingWindow : public FBase {
public:
    RecordingWindow(QWidget* parent, QList<WindowArgs>* calls, std::function<void()> work)
        : FBase(QStringLiteral("recording"), parent), calls_(calls), work_(std::move(work)) {}

protected:
    // The work is done while the window starts, after which it releases itself. The click that
    // opened it therefore returns with the arguments recorded and the row already changed.
    bool init(const WindowRequest& request) override {
        calls_->append(request.args);
        if (work_) work_();
        release();
        return true;
    }

private:
    QList<WindowArgs>* calls_;
    std::function<void()> work_;
};

// The list window an edit window is opened from: it owns the set.
class OwnerList : public FBase {
public:
    OwnerList(DataSet* set) : FBase(QStringLiteral("feditvzory")), set_(set) {}
    // This is the set an edit window built without one gets to work on.
    DataSet* dataSession() const override { return set_; }

private:
    DataSet* set_;
};

// Several rounds, since handling one event can post another.
void settle() {
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}

class FEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The table has to be in the schema before the company's files are created from it.
        declareTable();
        appState().declared = true;
        appState().gs_firma = QStringLiteral("12");
        ASSERT_FALSE(createSystem());
        ASSERT_FALSE(createCompany(QStringLiteral("12")));
        QList<DataEntry> entries{
            {kTable, QStringLiteral("qvrs"), kTable, QStringLiteral("doklad")}};
        ASSERT_FALSE(set.open(entries, QStringLiteral("feditvzory")));
        Cursor& t = set.cursor(kTable);
        ASSERT_FALSE(t.appendRow({{QStringLiteral("doklad"), QStringLiteral("PD00000001")},
                                  {QStringLiteral("nazev"), QStringLiteral("Nájem")},
                                  {QStringLiteral("datum"), Date(QDate(2024, 1, 10))},
                                  {QStringLiteral("castka"), Decimal(1500)}}));
        ASSERT_TRUE(t.commit().ok());
        t.first();
        // Read after the commit: an unsaved row has a negative number, and the checks look this
        // row up by its number in another set.
        recno = t.recno();
    }

    void TearDown() override {
        QList<QPointer<FBase>> windows;
        // Guarded pointers, because deleting one window can take others in the list with it. The
        // windows go here, while set, which they work on, still exists.
        for (FBase* w : FBase::openWindows()) windows << w;
        for (const QPointer<FBase>& w : windows) delete w.data();
        for (const char* name : {"dokumenty", "jukontacezad", "pukontacezad", "feditvzore"})
            WindowFactory::instance().unregisterWindow(QLatin1String(name));
    }

    Cursor& table() { return set.cursor(kTable); }

    // The window opened on the current row with `action`, shown and active.
    SampleEdit* open(const QString& action = {},
                     const QString& name = QStringLiteral("feditvzore")) {
        auto* w = new SampleEdit(name, &set);
        EXPECT_TRUE(w->start({name, {action}, openMode({action})}));
        w->show();
        w->activateWindow();
        // Widgets get focus events while their window is active, and the field-leave handling
        // hangs on them, so the tests wait for activation first.
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        settle();
        return w;
    }

    // A field of row `id` as saved in the company file (read by another set of tables).
    Value stored(qint64 id, const QString& name) {
        // A separate set sees what was committed, while table() also shows changes still in the
        // buffer. A row that is not there gives a marker text, which fails a comparison in a
        // readable way.
        DataSet fresh;
        QList<DataEntry> entries{{kTable, QStringLiteral("qvrs"), kTable, QString()}};
        EXPECT_FALSE(fresh.open(entries, QStringLiteral("kontrola")));
        Cursor& c = fresh.cursor(kTable);
        if (!c.goTo(id)) return QStringLiteral("<none>");
        return c.value(name);
    }
    QString storedName(qint64 id) { return textOf(stored(id, QStringLiteral("nazev"))); }

    qint64 storedCount() {
        DataSet fresh;
        QList<DataEntry> entries{{kTable, QStringLiteral("qvrs"), kTable, QString()}};
        EXPECT_FALSE(fresh.open(entries, QStringLiteral("kontrola")));
        return fresh.cursor(kTable).count();
    }

    // Replaces the whole text. The focus stays in the field, so the row gets the value when the
    // field is left, not here.
    static void type(QLineEdit* e, const QString& text) {
        // Typed as the user types (QTest cannot send letters with diacritics).
        e->setFocus();
        e->selectAll();
        e->insert(text);
    }

    ScopedFakes fakes;
    DataSet set;
    qint64 recno = 0;
};

// --- Zpět, Esc and the close box ---

enum class Leave { ZpetButton, Esc, CloseBox };

// The window may be deleted on return, so the caller watches it through a QPointer and asks that
// one first.
void leave(SampleEdit* w, Leave how) {
    switch (how) {
        case Leave::ZpetButton:
            w->Zpet->click();
            break;
        case Leave::Esc:
            QTest::keyClick(w->TxtCastka, Qt::Key_Escape);
            break;
        case Leave::CloseBox:
            w->close();
            break;
    }
    settle();
}

class FEditLeaveTest : public FEditTest,
                       public ::testing::WithParamInterface<std::tuple<Leave, bool, Answer>> {};

TEST_P(FEditLeaveTest, RevertsOrLetsTheSubclassDecide) {
    const auto [how, asking, answer] = GetParam();
    SampleEdit* w = open();
    w->askOnZpet = asking;
    QPointer<SampleEdit> alive(w);
    type(w->TxtNazev, QStringLiteral("Služby"));
    w->TxtCastka->setFocus();  // leaves the name: it is in the buffer now
    ASSERT_EQ(table().text(QStringLiteral("nazev")), QStringLiteral("Služby"));
    fakes.messages->answers = {answer};

    leave(w, how);

    // The window and the changes stay in one case: the subclass asks and the answer is No. The
    // file keeps Nájem either way, which is checked separately from the buffer.
    const bool kept = asking && answer == Answer::No;
    if (asking)
        EXPECT_EQ(fakes.messages->texts(), QStringList{kAskZpet});
    else
        EXPECT_TRUE(fakes.messages->boxes.empty());
    EXPECT_EQ(!alive.isNull() && alive->isVisible(), kept);
    EXPECT_EQ(table().text(QStringLiteral("nazev")),
              kept ? QStringLiteral("Služby") : QStringLiteral("Nájem"));
    EXPECT_EQ(storedName(recno), QStringLiteral("Nájem"));
    EXPECT_FALSE(appState().g_feditulozit);
}

// Where asking is false the answer goes unused and no box may appear.
INSTANTIATE_TEST_SUITE_P(AllThreeWays, FEditLeaveTest,
                         ::testing::Values(std::tuple{Leave::ZpetButton, false, Answer::Yes},
                                           std::tuple{Leave::Esc, false, Answer::Yes},
                                           std::tuple{Leave::CloseBox, false, Answer::Yes},
                                           std::tuple{Leave::ZpetButton, true, Answer::No},
                                           std::tuple{Leave::Esc, true, Answer::No},
                                           std::tuple{Leave::CloseBox, true, Answer::No},
                                           std::tuple{Leave::CloseBox, true, Answer::Yes}));

TEST_F(FEditTest, ZpetOnANewRowLeavesNoRowBehind) {
    SampleEdit* w = open(QStringLiteral("pridat"));
    type(w->TxtNazev, QStringLiteral("Nový"));
    QTest::keyClick(w->TxtNazev, Qt::Key_Escape);
    settle();
    // The first count reads the file, the second the window's own set, which must have dropped the
    // appended row too.
    EXPECT_EQ(storedCount(), 1);
    EXPECT_EQ(table().count(), 1);
}

TEST_F(FEditTest, AnEditWindowOutsideTheCatalogIsStillAnEditWindow) {
    // The context menu greys its items by the window's framework class.
    SampleEdit* w = open();
    EXPECT_EQ(w->windowClass(), "fedit");
    QTest::keyClick(w->TxtNazev, Qt::Key_Escape);
    settle();
}

// --- Uložit ---

TEST_F(FEditTest, UlozitSavesClosesAndTellsTheList) {
    SampleEdit* w = open();
    QPointer<SampleEdit> alive(w);
    type(w->TxtNazev, QStringLiteral("Služby"));
    // click() does not move the focus, so the name is still being edited. That the file ends up
    // with Služby shows that the field's text was taken over before the save.
    w->Ulozit->click();
    settle();
    EXPECT_TRUE(alive.isNull() || !alive->isVisible());
    EXPECT_EQ(storedName(recno), QStringLiteral("Služby"));
    EXPECT_TRUE(appState().g_feditulozit);
    EXPECT_TRUE(fakes.messages->boxes.empty());
}

TEST_F(FEditTest, AFaultyFieldIsShownWithTheFocusAndNothingIsSaved) {
    SampleEdit* w = open(QStringLiteral("pridat"));
    type(w->TxtDoklad, QStringLiteral("PD00000002"));
    w->Ulozit->click();
    settle();
    ASSERT_EQ(fakes.messages->boxes.size(), 1u);
    EXPECT_EQ(fakes.messages->boxes[0].request.text, kFault);
    EXPECT_EQ(fakes.messages->boxes[0].request.title, QStringLiteral(" Upozornění"));
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), w->TxtNazev);
    EXPECT_EQ(storedCount(), 1);
    EXPECT_FALSE(appState().g_feditulozit);
}

// The access key saves without moving the focus: the field being edited is left first, and a
// value its validation refuses is put back before anything is saved.
struct AccessKeyCase {
    const char* typed;
    Decimal saved;
    QStringList messages;
};

class FEditAccessKeyTest : public FEditTest, public ::testing::WithParamInterface<AccessKeyCase> {};

TEST_P(FEditAccessKeyTest, LeavesTheFieldBeforeSaving) {
    const AccessKeyCase& c = GetParam();
    SampleEdit* w = open();
    type(w->TxtCastka, QString::fromUtf8(c.typed));
    ASSERT_EQ(QApplication::focusWidget(), w->TxtCastka);
    QTest::keyClick(w->TxtCastka, Qt::Key_U, Qt::AltModifier);
    // The access key clicks the button a moment later, as a click of the mouse would look.
    EXPECT_TRUE(QTest::qWaitFor([] { return appState().g_feditulozit; }, 2000));
    EXPECT_EQ(fakes.messages->texts(), c.messages);
    EXPECT_EQ(numberOf(stored(recno, QStringLiteral("castka"))), c.saved);
}

// 2500 passes and is saved. -5 is refused with one warning, the field returns to 1500, and the
// save then goes ahead with that value, which is why the flag is set in both cases.
INSTANTIATE_TEST_SUITE_P(Cases, FEditAccessKeyTest,
                         ::testing::Values(AccessKeyCase{"2500", Decimal(2500), {}},
                                           AccessKeyCase{"-5", Decimal(1500), {kNegative}}));

TEST_F(FEditTest, AConflictAnsweredNoKeepsTheWindowAndTheChanges) {
    DataSet other;
    QList<DataEntry> entries{{kTable, QStringLiteral("qvrs"), kTable, QString()}};
    ASSERT_FALSE(other.open(entries, QStringLiteral("jinde")));
    SampleEdit* w = open();
    type(w->TxtNazev, QStringLiteral("Služby"));
    w->TxtCastka->setFocus();
    // The other user saves Energie after this window has read Nájem and changed it, so the row in
    // the file no longer matches what was read and the save has to ask. With No neither side is
    // overwritten: the file keeps Energie and the window Služby.
    Cursor& theirs = other.cursor(kTable);
    theirs.goTo(recno);
    theirs.set(QStringLiteral("nazev"), QStringLiteral("Energie"));
    ASSERT_TRUE(theirs.commit().ok());
    fakes.messages->answers = {Answer::No};

    w->Ulozit->click();
    settle();

    EXPECT_EQ(fakes.messages->texts(),
              QStringList{QStringLiteral("Záznam byl modifikován jiným uživatelem. Přepsat?")});
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->TxtNazev->text(), QStringLiteral("Služby"));
    EXPECT_EQ(storedName(recno), QStringLiteral("Energie"));
    EXPECT_FALSE(appState().g_feditulozit);
}

// --- Další and PgDn ---

enum class Next { DalsiButton, PageDown };

class FEditNextTest : public FEditTest, public ::testing::WithParamInterface<Next> {};

TEST_P(FEditNextTest, SavesAndStartsANewBlankRow) {
    SampleEdit* w = open(QStringLiteral("pridat"));
    type(w->TxtDoklad, QStringLiteral("PD00000002"));
    type(w->TxtNazev, QStringLiteral("Záloha"));
    if (GetParam() == Next::DalsiButton)
        w->Dalsi->click();
    else
        QTest::keyClick(w->TxtNazev, Qt::Key_PageDown);
    settle();

    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(storedCount(), 2);
    EXPECT_TRUE(appState().g_feditulozit);
    EXPECT_EQ(w->akce, kActionNew);
    // The same window runs openRow a second time instead of being opened anew.
    EXPECT_EQ(w->actions, (QStringList{QStringLiteral("pridat"), kActionNew}));
    EXPECT_LT(table().recno(), 0);  // the new row, not saved yet
    EXPECT_EQ(w->TxtNazev->text(), QString());
    EXPECT_EQ(w->TxtDoklad->text(), QString());
}

INSTANTIATE_TEST_SUITE_P(Ways, FEditNextTest, ::testing::Values(Next::DalsiButton, Next::PageDown));

TEST_F(FEditTest, PageDownDoesNothingWhileDalsiIsHidden) {
    SampleEdit* w = open();
    // PgDn acts in place of Další, so hiding the button must switch the key off too. The single
    // empty action shows that openRow ran once, at opening.
    w->Dalsi->hide();
    type(w->TxtNazev, QStringLiteral("Služby"));
    QTest::keyClick(w->TxtNazev, Qt::Key_PageDown);
    settle();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(storedName(recno), QStringLiteral("Nájem"));
    EXPECT_EQ(w->actions, QStringList{QString()});
    EXPECT_FALSE(appState().g_feditulozit);
}

// --- Through the registry, in the list's set ---

TEST_F(FEditTest, AListOpensItModallyInItsOwnSet) {
    // The window gets no set of its own; its parent, the list, supplies it. The saved row is then
    // seen through the list's cursor without reopening.
    WindowFactory::instance().registerWindow(QStringLiteral("feditvzore"), [](QWidget* parent) {
        return new SampleEdit(QStringLiteral("feditvzore"), nullptr, parent);
    });
    OwnerList list(&set);
    // open() below blocks until the edit window closes. The steps are queued beforehand and run
    // inside its event loop once the window is up; queued after open() they would come too late.
    QTimer::singleShot(0, [] {
        auto* w = qobject_cast<FEdit*>(FBase::findOpen(QStringLiteral("feditvzore")));
        ASSERT_NE(w, nullptr);
        auto* doklad = w->findChild<QLineEdit*>(QStringLiteral("TxtDoklad"));
        auto* nazev = w->findChild<QLineEdit*>(QStringLiteral("TxtNazev"));
        type(doklad, QStringLiteral("PD00000002"));
        type(nazev, QStringLiteral("Převod"));
        w->Ulozit->click();
    });
    const WindowResult r =
        WindowFactory::instance().open(QStringLiteral("feditvzore"), {"pridat"}, &list);
    EXPECT_TRUE(r.opened);
    EXPECT_EQ(storedCount(), 2);
    EXPECT_EQ(table().text(QStringLiteral("nazev")), QStringLiteral("Převod"));
    EXPECT_TRUE(appState().g_feditulozit);
}

// --- Linked files ---

TEST_F(FEditTest, DokumentyOnANewDocumentUseOneTemporaryKey) {
    QList<WindowArgs> calls;
    WindowFactory::instance().registerWindow(QStringLiteral("dokumenty"), [&](QWidget* parent) {
        return new RecordingWindow(parent, &calls, {});
    });
    // The window's name decides on the button and on the first argument: pepokladnae sends
    // pokladna, and pebankae in the next test sends banka.
    SampleEdit* w = open(QStringLiteral("pridat"), QStringLiteral("pepokladnae"));
    ASSERT_FALSE(w->CmdDokumenty->isHidden());
    type(w->TxtDoklad, QStringLiteral("PD00000002"));
    w->CmdDokumenty->click();
    w->CmdDokumenty->click();
    ASSERT_EQ(calls.size(), 2);
    // A row not saved yet gets a temporary key, 36 characters long like a UUID with hyphens and
    // without braces. The second click must pass the same key, or the files linked in the two
    // openings would belong to different keys.
    const QString key = calls[0].value(2).text();
    EXPECT_EQ(key.size(), 36);
    EXPECT_EQ(calls[1].value(2).text(), key);
    EXPECT_EQ(w->p_dokumentytemporaryguid, key);
    EXPECT_EQ(calls[0].value(0).text(), QStringLiteral("pokladna"));
    EXPECT_EQ(calls[0].value(1).text(), QStringLiteral("PD00000002"));
}

TEST_F(FEditTest, DokumentyOfAStoredDocumentNeedNoTemporaryKey) {
    QList<WindowArgs> calls;
    WindowFactory::instance().registerWindow(QStringLiteral("dokumenty"), [&](QWidget* parent) {
        return new RecordingWindow(parent, &calls, {});
    });
    SampleEdit* w = open({}, QStringLiteral("pebankae"));
    w->CmdDokumenty->click();
    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].value(0).text(), QStringLiteral("banka"));
    EXPECT_EQ(calls[0].value(1).text(), QStringLiteral("PD00000001"));
    // The stored document is known by its number, so no key is made and the third argument is
    // empty.
    EXPECT_EQ(calls[0].value(2).text(), QString());
    EXPECT_TRUE(w->p_dokumentytemporaryguid.isEmpty());
}

TEST_F(FEditTest, DokumentyAreHiddenOnOtherWindows) {
    for (const char* name : {"feditvzore", "adresye", "input"}) {
        SampleEdit* w = open({}, QLatin1String(name));
        EXPECT_TRUE(w->CmdDokumenty->isHidden()) << name;
        delete w;
    }
}

// --- Posting ---

struct KontaceCase {
    const char* letters;
    const char* window;
    const char* field;  // filled by the posting window
};

class FEditKontaceTest : public FEditTest, public ::testing::WithParamInterface<KontaceCase> {};

TEST_P(FEditKontaceTest, CaptionGetsAPlusOnceThePostingIsFilled) {
    const KontaceCase& c = GetParam();
    appState().g_firmoduly = QLatin1String(c.letters);
    QList<WindowArgs> calls;
    Cursor* t = &table();
    // Acts like a posting window: it fills one account field and the text of the current row. It
    // writes straight into the shared row, so the edit window has to reread it to show the new
    // text and the plus.
    WindowFactory::instance().registerWindow(QLatin1String(c.window), [&, t](QWidget* parent) {
        return new RecordingWindow(parent, &calls, [&, t] {
            t->set(QLatin1String(c.field), QStringLiteral("311"));
            t->set(QStringLiteral("text"), QStringLiteral("Tržba"));
        });
    });
    SampleEdit* w = open();
    w->setKontaceShown(true);
    ASSERT_FALSE(w->Kontace->isHidden());
    EXPECT_EQ(w->kontaceCaption(), QStringLiteral("Kontace"));

    w->Kontace->click();

    ASSERT_EQ(calls.size(), 1);
    EXPECT_EQ(calls[0].value(0).text(), kTable);
    EXPECT_EQ(w->kontaceCaption(), QStringLiteral("Kontace +"));
    // The ampersand marks the access key in the button's text and is no part of the caption.
    EXPECT_EQ(w->Kontace->text().remove(u'&'), QStringLiteral("Kontace +"));
    EXPECT_EQ(w->TxtText->text(), QStringLiteral("Tržba"));
    EXPECT_EQ(QApplication::focusWidget(), w->TxtText);
}

// J leads to one window, P to the other, also when F stands beside it. One of the two accounts,
// pumucet or puducet, is enough for the plus.
INSTANTIATE_TEST_SUITE_P(Books, FEditKontaceTest,
                         ::testing::Values(KontaceCase{"J", "jukontacezad", "jukod"},
                                           KontaceCase{"P", "pukontacezad", "pumucet"},
                                           KontaceCase{"FP", "pukontacezad", "puducet"}));

TEST_F(FEditTest, KontaceStaysHiddenWithoutBooksOrWhenTheWindowDoesNotShowIt) {
    // FS holds neither J nor P, so asking for the button does not show it. Then P is there but the
    // window does not ask: both conditions are needed.
    appState().g_firmoduly = QStringLiteral("FS");
    SampleEdit* w = open();
    w->setKontaceShown(true);
    EXPECT_TRUE(w->Kontace->isHidden());
    appState().g_firmoduly = QStringLiteral("P");
    w->setKontaceShown(false);
    EXPECT_TRUE(w->Kontace->isHidden());
}

// --- SQL mode ---

class FEditSqlDateTest : public FEditTest, public ::testing::WithParamInterface<bool> {};

TEST_P(FEditSqlDateTest, TheSqlEmptyDateShowsEmptyAndIsNotWrittenBack) {
    const bool sql = GetParam();
    appState().g_sqlverze = sql;
    // SQL mode uses this date for no date. The same stored value is shown as empty there and as
    // 01.01.1900 otherwise.
    appState().g_sqlmindate = QDate(1900, 1, 1);
    table().goTo(recno);
    table().set(QStringLiteral("datum"), Date(QDate(1900, 1, 1)));
    ASSERT_TRUE(table().commit().ok());

    SampleEdit* w = open();
    EXPECT_EQ(w->TxtDatum->text(), sql ? QString() : QStringLiteral("01.01.1900"));
    EXPECT_EQ(w->p_sqlnorequerylist, sql ? QStringList{kTable} : QStringList{QString()});
    // Enters and leaves the date field. In SQL mode the empty text shown must not be taken as an
    // edit; the row would count as changed and the stored date would be replaced at the save.
    w->TxtDatum->setFocus();
    w->TxtNazev->setFocus();
    EXPECT_FALSE(table().rowChanged());
    w->Ulozit->click();
    settle();
    appState().g_sqlverze = false;  // the check reads the company file itself
    EXPECT_EQ(dateOf(stored(recno, QStringLiteral("datum"))), Date(QDate(1900, 1, 1)));
}

INSTANTIATE_TEST_SUITE_P(Modes, FEditSqlDateTest, ::testing::Bool());

TEST_F(FEditTest, ActivatingAgainDoesNotRepeatTheViewInTheList) {
    appState().g_sqlverze = true;
    SampleEdit* w = open();
    QEvent activate(QEvent::WindowActivate);
    // sendEvent delivers at once, so the second activation has been handled when the list is
    // checked. The table must stand in it once.
    QApplication::sendEvent(w, &activate);
    EXPECT_EQ(w->p_sqlnorequerylist, QStringList{kTable});
}

// --- Resize ---

TEST_F(FEditTest, ButtonsAtTheRightEdgeFollowIt) {
    SampleEdit* w = open();
    auto* right = new QPushButton(QStringLiteral("Tisk"), w);
    // The button starts 100 pixels before the right edge and is 90 wide, so it ends 10 pixels
    // short of it. Widening the window by 120 must move it by 120 as well, while Zpět keeps its
    // place.
    right->setGeometry(w->width() - 100, 10, 90, 26);
    right->show();
    const int zpetLeft = w->Zpet->x();
    const int rightLeft = right->x();
    w->resize(w->width() + 120, w->height());
    settle();
    EXPECT_EQ(right->x(), rightLeft + 120);
    EXPECT_EQ(w->Zpet->x(), zpetLeft);
    EXPECT_EQ(w->Finit.p_width, w->width());
}

}  // namespace
}  // namespace zelvar::testing

// gtest finds PrintTo by the namespace of its argument, so it has to stand in the one of QString,
// which these macros open if Qt was built with one. Failed comparisons then show the text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE
