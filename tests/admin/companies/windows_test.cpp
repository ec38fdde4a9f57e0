// The company windows offscreen: the list switches or gives the number back, the editor
// builds a company, the filter hands back its condition, the invisible windows answer at once,
// the module parameters save, the gap check prints through the print dialog.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "admin/companies/paramglobal.h"
#include "admin/companies/ui/companywindows.h"
#include "admin/companies/ui/dialogs.h"
#include "admin/companies/ui/firmy.h"
#include "admin/companies/ui/firmye.h"
#include "admin/companies/ui/uzivatel.h"
#include "fakehooks.h"
#include "fixture.h"
#include "knih/print/tisklogic.h"
#include "knih/ui/windowfactory.h"

namespace zelvar::testing {
namespace {

using namespace zelvar::admin;

// Stands in for a window the company windows open: records the current report table and
// works unseen.
class Recorder : public FBase {
public:
    // Everything is kept as plain text copied at the moment of opening, because the window and the
    // report table may be gone when the test looks.
    struct Call {
        QString name;
        QStringList args;
        QStringList rows;  // c_info / c_seznam first column as text
        QString nadpis;
    };
    // The list is static because the factory creates the window and the test never holds a pointer
    // to it. It lives on from test to test, hence the clear in SetUp.
    static std::vector<Call>& calls() {
        static std::vector<Call> c;
        return c;
    }
    Recorder(const QString& name, QWidget* p) : FBase(name, p) {}

protected:
    bool init(const WindowRequest& r) override {
        Call c{windowName(), {}, {}, {}};
        for (int i = 0; i < r.args.size(); ++i) c.args << r.arg(i);
        // Without a current report table or its cursor, the rows and the heading stay empty and
        // only the name and the arguments are recorded.
        if (print::ReportTable* t = print::currentReportTable(); t && t->cursor) {
            Cursor& cur = *t->cursor;
            // Walks the whole table and takes whichever column comes first, so the same recorder
            // serves print tables of different structure.
            for (cur.first(); !cur.atEnd(); cur.next())
                c.rows << textOf(cur.value(cur.table().columns().front().name));
            c.nadpis = textOf(t->context.values.value(QStringLiteral("p_nadpis")));
        }
        calls().push_back(c);
        // Ends the window without showing it, while the true below still reports a successful
        // opening to the caller.
        release();
        return true;
    }
};

class CompaniesWindowsTest : public CompaniesTest {
protected:
    void SetUp() override {
        CompaniesTest::SetUp();
        firmy({{1, QStringLiteral("ZELVAR")},
               {2, QStringLiteral("Agro")},
               {5, QStringLiteral("Pět")}});
        // The test keeps its own hold on the object it installs, so it can change the fake
        // afterwards and the windows see the change.
        hooks = std::make_shared<FakeCompanyHooks>();
        setCompanyHooks(hooks);
        registerCompanyWindows(WindowFactory::instance());
        Recorder::calls().clear();
        // The fake print dialog must be known to the factory before any test prints. The name is
        // captured by value, because the lambda is called long after this loop has ended.
        for (const char* n : {"tisk", "uzivatel_fake"}) {
            const QString name = QString::fromLatin1(n);
            WindowFactory::instance().registerWindow(
                name, [name](QWidget* p) { return new Recorder(name, p); });
        }
    }
    void TearDown() override {
        // A failed ASSERT leaves the test at once and skips its own delete. Windows left over from
        // that are removed here, while the hooks they may use are still installed.
        for (FBase* w : FBase::openWindows()) delete w;
        setCompanyHooks(nullptr);
        WindowFactory::instance().unregisterWindow(QStringLiteral("tisk"));
    }
    // Opens a window as the factory would, with the name taken from the window and the mode worked
    // out from the arguments. It takes over the window: after a refusal it deletes it and returns
    // null, after a success the test has to delete it.
    template <class W>
    W* start(W* w, const WindowArgs& args) {
        const WindowRequest r{w->windowName(), args, openMode(args)};
        if (!w->start(r)) {
            delete w;
            return nullptr;
        }
        return w;
    }
    // Moves the list's own cursor, which stands for the user picking a row. The number has to be
    // among the shown rows.
    static qint64 goToNumber(Firmy& w, int cislo) {
        Cursor* src = w.listSource();
        src->locate([cislo](const Cursor& c) {
            return c.number(QStringLiteral("cislo")) == Decimal(cislo);
        });
        return src->recno();
    }

    std::shared_ptr<FakeCompanyHooks> hooks;
};

TEST_F(CompaniesWindowsTest, ListSwitchesTheCompanyAndClosesWithoutAResult) {
    Firmy* w = start(new Firmy, {WindowArg(true)});
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->Vybrat->isHidden());
    EXPECT_FALSE(w->Pridat->isHidden());
    // Without a wanted number the list opens on the current company. Its identification may be
    // edited only there, so the button is enabled now and disabled on company 5 below.
    EXPECT_EQ(w->listSource()->number(QStringLiteral("cislo")), Decimal(1));
    EXPECT_TRUE(w->Identifikace->isEnabled());
    w->vybrat();  // the current company
    EXPECT_EQ(fakes.messages->texts(), QStringList{kTextPuvodniFirma});
    goToNumber(*w, 5);
    // The cursor was moved by the test and not through the grid, so the state of the button is
    // brought up to date by an explicit call.
    w->refreshIdentifikace();
    EXPECT_FALSE(w->Identifikace->isEnabled());
    w->vybrat();
    EXPECT_EQ(appState().gs_firma, QStringLiteral("5"));
    // In this mode the outcome is the changed current company. The result stays empty, unlike in
    // the picker test, where the number comes back and the current company stays.
    EXPECT_EQ(textOf(w->result().value), QString());
    delete w;
}

TEST_F(CompaniesWindowsTest, PickerGivesTheNumberBackAndHidesManagement) {
    // The third argument is the number the list should stand on when it opens: 2 here, although
    // the current company is 1.
    Firmy* w = start(
        new Firmy, {WindowArg(QStringLiteral("SELECT_CISLO")), WindowArg(QString()), WindowArg(2)});
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->Pridat->isHidden());
    EXPECT_TRUE(w->Ostatni->isHidden());
    EXPECT_EQ(w->listSource()->number(QStringLiteral("cislo")), Decimal(2));
    w->vymazat();  // a key reaching the hidden button does nothing
    // No box at all means that vymazat left before its question, not that the question was
    // answered with No.
    EXPECT_TRUE(fakes.messages->boxes.empty());
    w->vybrat();
    EXPECT_EQ(numberOf(w->result().value), Decimal(2));
    EXPECT_EQ(appState().gs_firma, QStringLiteral("1"));
    delete w;
}

TEST_F(CompaniesWindowsTest, WithoutAllowedCompanyTheListDoesNotOpen) {
    // Set after SetUp installed the hooks, which works because both sides share one object. The
    // list then refuses in its start, and the helper turns that into null.
    hooks->agenda = QStringLiteral("NONE");
    EXPECT_FALSE(start(new Firmy, {WindowArg(true)}));
    EXPECT_EQ(fakes.messages->texts(), QStringList{kTextZadnaAgenda});
}

TEST_F(CompaniesWindowsTest, SearchByPartOfTheNameFindsEachMatchThenSaysNotFound) {
    // Adds a second match for "agro" besides company 2, with the text inside the name and in other
    // letter case.
    firmy({{4, QStringLiteral("Zemědělská Agrofirma")}});
    Firmy* w = start(new Firmy, {WindowArg(true)});
    ASSERT_TRUE(w);
    // The column is chosen by its caption, so its position in the box may change. findText gives
    // -1 for an unknown caption, which the next line catches.
    w->Cobox1->setCurrentIndex(w->Cobox1->findText(QStringLiteral("Název")));
    ASSERT_GE(w->Cobox1->currentIndex(), 0);
    w->Txtbox1->setText(QStringLiteral("agro"));
    // Each call goes on from the last match: first company 2, then company 4, then the message.
    w->hledat();
    EXPECT_EQ(w->listSource()->number(QStringLiteral("cislo")), Decimal(2));
    w->hledat();
    EXPECT_EQ(w->listSource()->text(QStringLiteral("nazev")).trimmed(),
              QStringLiteral("Zemědělská Agrofirma"));
    EXPECT_TRUE(fakes.messages->boxes.empty());
    w->hledat();
    // The blanks at the end belong to the text and are compared with it. The list stays on company
    // 4, the last match, and does not jump back to the top.
    EXPECT_EQ(fakes.messages->texts(), QStringList{QStringLiteral("Zápis nenalezen        ")});
    EXPECT_EQ(w->listSource()->number(QStringLiteral("cislo")), Decimal(4));
    delete w;
}

TEST_F(CompaniesWindowsTest, ListPrintsTheShownRows) {
    Firmy* w = start(new Firmy, {WindowArg(true)});
    ASSERT_TRUE(w);
    w->tisk();
    ASSERT_EQ(Recorder::calls().size(), 1u);
    // The print dialog gets the name of the report first and its folder second, with backslashes.
    // The three rows are the three companies of SetUp, read from the report table that was current
    // when the dialog opened.
    EXPECT_EQ(Recorder::calls()[0].args.value(0), QStringLiteral("Seznam účtovaných firem"));
    EXPECT_EQ(Recorder::calls()[0].args.value(1), QStringLiteral("sestavy\\seznamy\\"));
    EXPECT_EQ(Recorder::calls()[0].rows.size(), 3);
    delete w;
}

TEST_F(CompaniesWindowsTest, YearTransferCopiesTheCurrentCompanyAndMakesItCurrent) {
    // The transfer copies whichever company is current, so it is set to 2 before the list starts.
    appState().gs_firma = QStringLiteral("2");
    fakes.messages->answers = {};
    // The editor saves at once when it opens.
    WindowFactory::instance().registerWindow(QStringLiteral("firmye"), [](QWidget* p) -> FBase* {
        struct Saving : Firmye {
            using Firmye::Firmye;
            bool init(const WindowRequest& r) override {
                // If the real editor refuses to open, there is nothing to save and the refusal is
                // passed on. Otherwise the click runs the same save a user would start.
                if (!Firmye::init(r)) return false;
                Ulozit->click();
                return true;
            }
        };
        return new Saving(p);
    });
    // The whole transfer happens while the window starts, and the list itself never opens, hence
    // null. Numbers 1, 2 and 5 are taken and the copy gets 3, so the free number between them is
    // used and not one after 5.
    EXPECT_FALSE(start(new Firmy, {WindowArg(QStringLiteral("COP_PREVOD")), WindowArg(2023)}));
    EXPECT_EQ(appState().gs_firma, QStringLiteral("3"));
    EXPECT_TRUE(CompanyRegister().find(3));
    // The factory is shared by all tests, so the real editor is registered again in place of the
    // saving one.
    registerCompanyWindows(WindowFactory::instance());
}

TEST_F(CompaniesWindowsTest, FilterDialogHandsBackItsCondition) {
    Firmyf* f = start(new Firmyf, {});
    ASSERT_TRUE(f);
    // The number field follows its check box: it is locked until the box is ticked, so the box has
    // to be ticked before the text is entered.
    EXPECT_FALSE(f->TxtCisloOd->isEnabled());
    f->ChbCislo->setChecked(true);
    EXPECT_TRUE(f->TxtCisloOd->isEnabled());
    // Only the lower bound is filled in. The expected condition has 5 at both ends, so an empty
    // upper bound takes over the lower one and the filter means exactly company 5.
    f->TxtCisloOd->setText(QStringLiteral("5"));
    f->aktivovat();
    // The dialog returns the condition as text. It is read back into a condition before comparing,
    // and that reading may fail, hence the ASSERT.
    const auto c =
        fromValue(Value(f->result().object.value(QStringLiteral("p_selfilter")).toString()));
    ASSERT_TRUE(c);
    FirmyFilter expected;
    expected.cisloOn = true;
    expected.cisloOd = expected.cisloDo = 5;
    EXPECT_TRUE(*c == expected.condition());
    delete f;
    // The choices come back at the next opening.
    Firmyf* again = start(new Firmyf, {});
    EXPECT_TRUE(again->ChbCislo->isChecked());
    // Switching the filter off hands back the text of an empty condition and does not leave the
    // entry out. The list tells the two apart, as the next test shows.
    again->vypnout();
    EXPECT_EQ(again->result().object.value(QStringLiteral("p_selfilter")).toString(),
              textOf(toValue(Condition())));
    delete again;
}

// Answers as the filter dialog would, without showing itself.
class FilterAnswer : public FBase {
public:
    // Filled by the test before it calls filtr, since the window is created inside that call and
    // can't be reached from outside.
    static QVariantMap& answer() {
        static QVariantMap a;
        return a;
    }
    explicit FilterAnswer(QWidget* p) : FBase(QStringLiteral("firmyf"), p) {}

protected:
    bool init(const WindowRequest&) override {
        WindowResult r;
        r.object = answer();
        setResult(r);
        release();
        return true;
    }
};

TEST_F(CompaniesWindowsTest, ListTakesTheFilterAndMarksItsButton) {
    WindowFactory::instance().registerWindow(QStringLiteral("firmyf"),
                                             [](QWidget* p) { return new FilterAnswer(p); });
    Firmy* w = start(new Firmy, {WindowArg(true)});
    ASSERT_TRUE(w);
    FirmyFilter f;
    f.cisloOn = true;
    f.cisloOd = f.cisloDo = 5;
    // Has the same two entries as the real dialog and the condition in its text form, so the list
    // takes the path it takes in use.
    FilterAnswer::answer() = {{QStringLiteral("p_selfilter"), textOf(toValue(f.condition()))},
                              {QStringLiteral("p_permanentfilter"), false}};
    w->filtr();
    EXPECT_EQ(w->Filtr->text(), kCaptionFiltrPlus);
    // The rows kept by the window and the cursor behind the grid have to agree, so both are
    // checked for the single company 5.
    ASSERT_EQ(w->shown().size(), 1u);
    EXPECT_EQ(w->shown()[0].cislo, 5);
    EXPECT_EQ(w->listSource()->count(), 1);
    // Without the entry p_selfilter the dialog was left with no decision, and the filter in force
    // stays, caption included.
    FilterAnswer::answer() = {{QStringLiteral("p_permanentfilter"), false}};  // "Zpět"
    w->filtr();
    EXPECT_EQ(w->Filtr->text(), kCaptionFiltrPlus);
    // Here the entry is present but its condition is empty, which removes the filter: all three
    // companies are back and the caption is plain again.
    FilterAnswer::answer() = {{QStringLiteral("p_selfilter"), textOf(toValue(Condition()))},
                              {QStringLiteral("p_permanentfilter"), false}};  // "Vypnout"
    w->filtr();
    EXPECT_EQ(w->Filtr->text(), kCaptionFiltr);
    EXPECT_EQ(w->shown().size(), 3u);
    delete w;
    registerCompanyWindows(WindowFactory::instance());
}

TEST_F(CompaniesWindowsTest, InvisibleWindowsAnswerAtOnce) {
    // Company 1 is the current one, and it is the one firmypristup is asked about without any
    // argument. The window still counts as opened; the refusal is in its value.
    hooks->withoutRight = {1};
    WindowResult r = WindowFactory::instance().open(QStringLiteral("firmypristup"));
    EXPECT_TRUE(r.opened);
    EXPECT_FALSE(logicalOf(r.value));
    touch(QStringLiteral("Data/5/LblUpdateAgenda"), "x");
    // The update of company 5 runs inside open. Its success can be seen twice, in the returned
    // value and in the missing marker file.
    r = WindowFactory::instance().open(
        QStringLiteral("firmyaktualizace"),
        {WindowArg(5), WindowArg(QStringLiteral("Pět")), WindowArg(QStringLiteral("no_message"))});
    EXPECT_TRUE(logicalOf(r.value));
    EXPECT_FALSE(exists(QStringLiteral("Data/5/LblUpdateAgenda")));
}

TEST_F(CompaniesWindowsTest, ParamGlobalSavesTheTicks) {
    ParamGlobalWindow* w = start(new ParamGlobalWindow, {});
    ASSERT_TRUE(w);
    EXPECT_FALSE(w->ChbBan->isChecked());
    EXPECT_EQ(w->ChbBan->text(), QStringLiteral("   Banka"));
    w->ChbBan->setChecked(true);
    w->ulozit();
    // Saving also changes the global value at once, not just the stored one. The second window
    // below then shows that the tick comes back.
    EXPECT_EQ(g_onluct(), QStringLiteral("POIDFVSK"));
    delete w;
    ParamGlobalWindow* again = start(new ParamGlobalWindow, {});
    EXPECT_TRUE(again->ChbBan->isChecked());
    delete again;
    // The global value would outlive this test and change what later ones see, so it is set back.
    g_onluct() = kOnluctAll;
}

TEST_F(CompaniesWindowsTest, IdentificationInitulozCreatesTheFile) {
    // With this argument the window saves its initial values without any user action, and the file
    // exists as soon as open returns.
    const WindowResult r = WindowFactory::instance().open(QStringLiteral("uzivatel"),
                                                          {WindowArg(QStringLiteral("INITULOZ"))});
    EXPECT_TRUE(r.opened);
    EXPECT_TRUE(exists(QStringLiteral("Data/1/uzivatel.mem")));
    Uzivatel* w = start(new Uzivatel, {});
    ASSERT_TRUE(w);
    EXPECT_EQ(w->CobPlatce->currentText(), QStringLiteral("Plátce DPH"));
    // 36 characters are the text form of a GUID without braces: 32 hexadecimal digits and 4
    // hyphens.
    EXPECT_EQ(w->TxtGUID->text().size(), 36);
    w->chooseLogo(QStringLiteral("logo.pdf"));
    EXPECT_EQ(
        fakes.messages->texts().last(),
        QStringLiteral("Zvolte cestu k souboru s příponou png, jpg, gif, bmp, gif, ico, tif"));
    delete w;
}

TEST_F(CompaniesWindowsTest, GapCheckPrintsItsProtocol) {
    {
        DataSet s;
        ASSERT_TRUE(s.use(QStringLiteral("fakvyst")));
        Cursor& f = s.cursor(QStringLiteral("fakvyst"));
        // FV00003 is left out on purpose. The protocol names the last document before the gap, so
        // FV00002 is expected and not the missing number. appendRow returns a fault, so false is
        // the good outcome here, while commit is asked for ok.
        for (const char* d : {"FV00001", "FV00002", "FV00004"})
            ASSERT_FALSE(f.appendRow({{QStringLiteral("doklad"), Value(QString::fromLatin1(d))},
                                      {QStringLiteral("dat_vyst"), Value(Date(2024, 1, 10))}}));
        ASSERT_TRUE(f.commit().ok());
    }
    Firmy* list = start(new Firmy, {WindowArg(true)});  // any window with a set of tables
    ASSERT_TRUE(list);
    // The check works on the tables of the window it is opened from, so the table has to be in use
    // there before the check starts.
    ASSERT_TRUE(list->dataSet()->use(QStringLiteral("fakvyst")));
    auto* k = new Kontrcisrady(list);
    ASSERT_TRUE(start(k, {WindowArg(QStringLiteral("fakvyst"))}));
    EXPECT_EQ(k->TxtDatum->text(), QStringLiteral("01.01.2024"));
    // Checks and prints in one call, which is why the recorder already has its entry on the next
    // line.
    k->ok();
    ASSERT_EQ(Recorder::calls().size(), 1u);
    EXPECT_EQ(Recorder::calls()[0].args.value(0), QStringLiteral("Protokol"));
    EXPECT_EQ(Recorder::calls()[0].rows,
              QStringList{QStringLiteral("Nespojitost číselné řady za dokladem č.FV00002")});
    EXPECT_EQ(Recorder::calls()[0].nadpis,
              QStringLiteral("Protokol kontroly spojitosti číselných řad k 15.01.2024"));
    delete list;
}

}  // namespace
}  // namespace zelvar::testing
