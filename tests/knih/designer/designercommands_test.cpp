// The commands of the designer's screen menu, driven through the menu with the dialogs answered
// by the test.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <functional>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "fakes.h"
#include "knih/designer/ui/designerwindow.h"
#include "knih/mail/sendmail.h"

namespace zelvar::knih::designer {
namespace {

using report::LayoutKind;

// Drives the designer window through its screen menu and checks the document, the files on disk
// and the message boxes. Dialogs are replaced by the functions in designerPrompts(), message boxes
// by the answers queued in the fakes, and mail by a runner that records its arguments. Each test
// opens the small report below from a temporary folder, runs a menu item by its caption and
// compares the result. Because those hooks are global, the fixture clears them before and after a
// test.
const char* kReport = R"j({
  "bands": {
    "pageHeader": {"height": 8, "objects": [
      {"type": "text", "name": "nadpis", "x": 0, "y": 0, "width": 100, "height": 6,
       "text": "Protokol o kontrole"}]},
    "detail": {"height": 4, "objects": [
      {"type": "text", "name": "radek", "x": 0, "y": 0, "width": 100, "height": 4,
       "expr": "c_info.text"},
      {"type": "text", "name": "pozn", "x": 0, "y": 0, "width": 100, "height": 4,
       "expr": "c_info.pozn", "printWhen": "not empty(c_info.pozn)"}]}}
})j";
const char* kLabel = R"({"label": {"columns": 3, "rows": 8}, "bands": {"detail": {"height": 30}}})";

// Objects are addressed by band and position: band 0 is the page header and band 1 the detail of
// kReport, so (1, 0) is radek and (1, 1) is pozn.
class DesignerCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        designerPrompts() = {};
        mail::setMailWindowRunner({});
        put(dir_.path(), "Protokol.report.json", kReport);
        // Every dialog the test did not expect fails the test.
        designerPrompts().text = [](const QString& title, const QString&, const QString&) {
            // ADD_FAILURE records the failure but lets the code run on, so the prompt also returns
            // the answer of a cancelled dialog. A test that expects a prompt replaces the
            // function.
            ADD_FAILURE() << "unexpected text prompt " << title.toStdString();
            return std::nullopt;
        };
        designerPrompts().item = [](const QString& title, const QString&, const QStringList&, int) {
            ADD_FAILURE() << "unexpected choice " << title.toStdString();
            return -1;
        };
    }
    void TearDown() override {
        // The functions installed by a test capture the fixture or local variables, so they must
        // not outlive it.
        designerPrompts() = {};
        mail::setMailWindowRunner({});
    }
    static QString put(const QString& folder, const QString& file, const char* text) {
        QFile f(QDir(folder).filePath(file));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return f.fileName();
    }
    QString path(const QString& file) const { return QDir(dir_.path()).filePath(file); }
    // A missing file reads as empty bytes, so comparing two reads also notices a file that
    // appeared or vanished.
    static QByteArray read(const QString& p) {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    std::unique_ptr<DesignerWindow> window() {
        QString error;
        auto d = LayoutDocument::open(path("Protokol.report.json"), &error);
        EXPECT_TRUE(d) << error.toStdString();
        return std::make_unique<DesignerWindow>(std::move(*d));
    }
    // Runs the item `caption` (as shown, with its "&") of the screen menu.
    static void run(DesignerWindow& w, const QString& caption) {
        // The actions of the menu bar are the pads and their menus hold the items. The caption is
        // compared together with its "&", which keeps "&Zavřít" apart from "Zavřít vše".
        for (QAction* pad : w.screenMenu()->actions())
            for (QAction* a : pad->menu()->actions())
                if (a->text() == caption) {
                    // A disabled action would ignore trigger() without a word, so the state is
                    // checked first.
                    ASSERT_TRUE(a->isEnabled()) << caption.toStdString();
                    a->trigger();
                    return;
                }
        FAIL() << "no item " << caption.toStdString();
    }
    // Edits the expression of the selected object, as typing and leaving the box would.
    static void editExpr(DesignerWindow& w, const QString& text) {
        w.selectObject(1, 0);
        w.objectEdit("expr")->setText(text);
        // setText does not emit editingFinished, and the window takes the text over on that
        // signal, so it is sent by hand.
        Q_EMIT w.objectEdit("expr")->editingFinished();
        ASSERT_TRUE(w.document().isModified());
    }
    // Answers are used up in order, one for each prompt, and an empty list stands for cancelling.
    // The lambda is mutable because it keeps its own copy of the list between calls; what was
    // asked is collected as "title: label".
    void answerText(QStringList answers) {
        designerPrompts().text = [this, answers](const QString& title, const QString& label,
                                                 const QString&) mutable {
            asked << title + ": " + label;
            if (answers.isEmpty()) return std::optional<QString>();
            return std::optional<QString>(answers.takeFirst());
        };
    }
    testing::ScopedFakes fakes_;
    QTemporaryDir dir_;
    QStringList asked;
};

TEST_F(DesignerCommandsTest, NovyCreatesAnEmptyLayoutOfTheChosenKindAndEditsIt) {
    auto w = window();
    QStringList kinds;
    designerPrompts().item = [&](const QString&, const QString&, const QStringList& items,
                                 int current) {
        kinds = items;
        EXPECT_EQ(current, 0);
        // Index 1 is the second kind offered, the label. That choice decides the file ending and
        // the page fields: labels have rows, reports an orientation.
        return 1;
    };
    answerText({"Adresy"});
    run(*w, "&Nový...");
    EXPECT_EQ(kinds, (QStringList{"Sestava", "Štítky"}));
    EXPECT_EQ(asked, QStringList{"Nová sestava: Název sestavy:"});
    EXPECT_TRUE(fakes_.messages->boxes.empty()) << fakes_.messages->texts().join('|').toStdString();
    EXPECT_EQ(w->document().name(), "Adresy");
    EXPECT_EQ(w->document().kind(), LayoutKind::Label);
    EXPECT_EQ(w->windowTitle(), "Návrh sestavy Adresy");
    EXPECT_TRUE(w->findChild<QLineEdit*>("page:rows"));
    EXPECT_FALSE(w->findChild<QLineEdit*>("page:orientation"));
    // The new layout is written to the folder at once, without a separate save.
    EXPECT_TRUE(report::loadLayout(path("Adresy.label.json")));
}

TEST_F(DesignerCommandsTest, NovyRefusesNamesLikeUlozitJakoAndKeepsTheLayout) {
    // Names with either kind of slash would lead out of the folder and are refused. "protokol"
    // differs from the existing layout only in case and still counts as taken; the message shows
    // the existing spelling.
    const struct {
        const char* name;
        const char* message;
    } cases[] = {
        {"../Jinde", "Název sestavy „../Jinde“ nelze použít"},
        {"a\\b", "Název sestavy „a\\b“ nelze použít"},
        {"x/y", "Název sestavy „x/y“ nelze použít"},
        {"protokol", "Sestava „Protokol“ už existuje."},
    };
    for (const auto& c : cases) {
        auto w = window();
        // The generic lambda fits the prompt whatever its parameters are, and 0 picks the first
        // kind.
        designerPrompts().item = [](auto&&...) { return 0; };
        answerText({QString::fromUtf8(c.name)});
        fakes_.messages->boxes.clear();
        run(*w, "&Nový...");
        ASSERT_EQ(fakes_.messages->boxes.size(), 1u) << c.name;
        EXPECT_EQ(fakes_.messages->boxes[0].request.title, kTitleError);
        EXPECT_TRUE(fakes_.messages->boxes[0].request.text.startsWith(QString::fromUtf8(c.message)))
            << fakes_.messages->boxes[0].request.text.toStdString();
        EXPECT_EQ(w->document().name(), "Protokol");
    }
    // Nothing may be left behind by a refused name, so the folder still holds the one original
    // file.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{"Protokol.report.json"});
}

// Leaving a changed layout (Nový, Otevřít, Zavřít vše, Odeslat) asks first; "Ano" saves,
// "Ne" drops the edits, "Storno" stays with them.
TEST_F(DesignerCommandsTest, LeavingAChangedLayoutAsksToSaveIt) {
    const struct {
        // The answer given to the question, whether the file on disk must differ afterwards, and
        // whether the window must be gone.
        Answer answer;
        bool saved;
        bool closed;
    } cases[] = {
        {Answer::Yes, true, true},
        {Answer::No, false, true},
        {Answer::Cancel, false, false},
    };
    // Every way out of the designer asks the same.
    const std::vector<std::pair<const char*, std::function<void(DesignerWindow&)>>> exits{
        {"Zavřít vše", [](DesignerWindow& w) { run(w, "Zavřít vše"); }},
        {"Zavřít", [](DesignerWindow& w) { run(w, "&Zavřít"); }},
        {"Konec", [](DesignerWindow& w) { run(w, "&Konec"); }},
        {"button", [](DesignerWindow& w) {
             for (QPushButton* b : w.findChildren<QPushButton*>())
                 if (b->text() == QStringLiteral("Zavřít")) b->click();
         }},
        {"close box", [](DesignerWindow& w) { w.close(); }},
    };
    const QByteArray original = read(path("Protokol.report.json"));
    for (const auto& [exitName, leave] : exits)
    for (const auto& c : cases) {
        SCOPED_TRACE(exitName);
        auto w = window();
        // isHidden() serves as the sign of a closed window, which means something only if the
        // window was shown before.
        w->show();
        editExpr(*w, "upper(c_info.text)");
        fakes_.messages->boxes.clear();
        fakes_.messages->answers = {c.answer};
        leave(*w);
        ASSERT_EQ(fakes_.messages->boxes.size(), 1u);
        const MessageRequest& q = fakes_.messages->boxes[0].request;
        EXPECT_EQ(q.text, "Sestava „Protokol“ byla změněna. Uložit změny?");
        EXPECT_EQ(q.title, kTitleQuestion);
        EXPECT_EQ(q.buttons, Buttons::YesNoCancel);
        EXPECT_EQ(w->isHidden(), c.closed) << int(c.answer);
        EXPECT_EQ(read(path("Protokol.report.json")) != original, c.saved) << int(c.answer);
        // "Ano" has changed the file, so the original is put back for the next round, which opens
        // it again and compares with the same bytes.
        QFile::remove(path("Protokol.report.json"));
        put(dir_.path(), "Protokol.report.json", kReport);
    }
    // A layout that cannot be saved is not left.
    auto w = window();
    w->show();
    // The trailing plus makes the expression invalid. Saving then fails, so two boxes appear, the
    // question and the error, and the window stays open.
    editExpr(*w, "c_info.text +");
    fakes_.messages->boxes.clear();
    fakes_.messages->answers = {Answer::Yes};
    run(*w, "Zavřít vše");
    EXPECT_EQ(fakes_.messages->boxes.size(), 2u);
    EXPECT_FALSE(w->isHidden());
    // Unchanged: no question.
    auto quiet = window();
    quiet->show();
    fakes_.messages->boxes.clear();
    run(*quiet, "Zavřít vše");
    EXPECT_TRUE(fakes_.messages->boxes.empty());
    EXPECT_TRUE(quiet->isHidden());
    // "Storno" before Nový asks nothing further.
    editExpr(*w, "c_info.text");
    // The document is still modified from the failed save. "Storno" ends the command before the
    // kind or name is asked; otherwise the prompts from SetUp would fail the test.
    fakes_.messages->answers = {Answer::Cancel};
    run(*w, "&Nový...");
    EXPECT_EQ(w->document().name(), "Protokol");
}

TEST_F(DesignerCommandsTest, OtevritOffersTheLayoutsOfTheFolder) {
    put(dir_.path(), "Adresy.label.json", kLabel);
    put(dir_.path(), "Kniha.report.json", kReport);
    put(dir_.path(), "poznamka.txt", "nic");
    auto w = window();
    QStringList offered;
    int preselected = -1;
    designerPrompts().item = [&](const QString& title, const QString&, const QStringList& items,
                                 int current) {
        EXPECT_EQ(title, "Otevřít sestavu");
        offered = items;
        preselected = current;
        return 2;
    };
    run(*w, "&Otevřít...");
    // Reports come before labels, each label marked as such, so Adresy stands last despite its
    // name. The text file is not offered. The layout being edited is preselected, here at index 1.
    EXPECT_EQ(offered, (QStringList{"Kniha", "Protokol", "Adresy (štítky)"}));
    EXPECT_EQ(preselected, 1);
    EXPECT_EQ(w->document().name(), "Adresy");
    EXPECT_EQ(w->document().kind(), LayoutKind::Label);
    ASSERT_TRUE(w->findChild<QLineEdit*>("page:rows"));
    EXPECT_EQ(w->findChild<QLineEdit*>("page:rows")->text(), "8");

    designerPrompts().item = [](auto&&...) { return -1; };  // cancelled: stays
    run(*w, "&Otevřít...");
    EXPECT_EQ(w->document().name(), "Adresy");
    EXPECT_TRUE(fakes_.messages->boxes.empty());
}

TEST_F(DesignerCommandsTest, ImportValidatesAndCopiesIntoTheFolder) {
    QTemporaryDir outside;
    const QString good = put(outside.path(), "Kniha.report.json", kReport);
    const QString bad = put(outside.path(), "Vadna.report.json",
                            R"({"bands": {"detail": {"height": 4, "objects": [
        {"type": "text", "name": "x", "x": 0, "y": 0, "width": 10, "height": 4, "expr": "a +"}]}}})");
    // Same name as the open layout except for its case, so the import must recognise it and
    // refuse.
    const QString same = put(outside.path(), "PROTOKOL.report.json", kReport);
    QTemporaryDir second;
    // A second folder is needed for a file whose name differs from Kniha only in case. Its content
    // is different, so the test can see whether it was copied.
    const QString newer = put(second.path(), "kniha.report.json",
                              R"({"title": "Nová kniha", "bands": {"detail": {"height": 5}}})");
    auto w = window();
    QString chosen;
    designerPrompts().openFile = [&](const QString& title, const QString&, const QString& filter) {
        EXPECT_EQ(title, "Import sestavy");
        EXPECT_EQ(filter, "Tiskové sestavy (*.report.json *.label.json)");
        // The function refers to chosen, so each case below sets the variable instead of
        // installing a new prompt. An empty path means the dialog was cancelled.
        return chosen;
    };
    // The order matters: the first case brings Kniha into the folder, and the next two need it
    // there to be asked about overwriting. For the faulty file the expected text is taken from
    // loadLayout itself.
    const struct {
        QString source;
        std::deque<Answer> answers;
        QString message;
        bool copied;
    } cases[] = {
        {good, {}, "Sestava „Kniha“ je importována do složky sestav.", true},
        {newer, {Answer::No}, "Sestava „Kniha“ už existuje. Přepsat?", false},
        {newer, {Answer::Yes}, "Sestava „Kniha“ už existuje. Přepsat?", true},
        {bad, {}, report::loadLayout(bad).error().message, false},
        {same, {}, "Sestava „Protokol“ je otevřená v návrháři, import ji nemůže přepsat.", false},
        {QString(), {}, QString(), false},  // cancelled
    };
    for (const auto& c : cases) {
        chosen = c.source;
        fakes_.messages->boxes.clear();
        fakes_.messages->answers = c.answers;
        // The state before the import is kept so that a refused one can be shown to leave an
        // existing file untouched.
        const bool had = QFile::exists(path("Kniha.report.json"));
        const QByteArray before = read(path("Kniha.report.json"));
        run(*w, "&Import...");
        if (c.message.isEmpty()) {
            EXPECT_TRUE(fakes_.messages->boxes.empty());
            continue;
        }
        ASSERT_FALSE(fakes_.messages->boxes.empty()) << c.message.toStdString();
        EXPECT_EQ(fakes_.messages->boxes[0].request.text, c.message);
        if (c.copied) EXPECT_EQ(read(path("Kniha.report.json")), read(c.source));
        if (!c.copied && had) EXPECT_EQ(read(path("Kniha.report.json")), before);
    }
    // Replacing keeps the folder's file; the faulty one never arrived.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files),
              (QStringList{"Kniha.report.json", "Protokol.report.json"}));
    EXPECT_EQ(read(path("Protokol.report.json")), QByteArray(kReport));
}

TEST_F(DesignerCommandsTest, ExportWritesTheLayoutAsEditedToTheChosenFile) {
    QTemporaryDir outside;
    auto w = window();
    editExpr(*w, "upper(c_info.text)");
    QString start;
    designerPrompts().saveFile = [&](const QString& title, const QString& s, const QString&) {
        EXPECT_EQ(title, "Export sestavy");
        start = s;
        // The chosen name has no ending; the export adds .report.json, as the open below relies
        // on.
        return QDir(outside.path()).filePath("kopie");
    };
    run(*w, "&Export...");
    EXPECT_TRUE(fakes_.messages->boxes.empty()) << fakes_.messages->texts().join('|').toStdString();
    EXPECT_TRUE(start.endsWith("/Protokol.report.json")) << start.toStdString();
    QString error;
    auto exported =
        LayoutDocument::open(QDir(outside.path()).filePath("kopie.report.json"), &error);
    ASSERT_TRUE(exported) << error.toStdString();
    // The export holds the edit even though the layout itself was not saved.
    EXPECT_EQ(exported->objectProperty(1, 0, "expr"), "upper(c_info.text)");
    // The next export starts in the folder of the last one.
    run(*w, "&Export...");
    EXPECT_EQ(start, QDir(outside.path()).filePath("Protokol.report.json"));

    editExpr(*w, "c_info.text +");
    // The first export is removed so that its presence could not be mistaken for the result of the
    // refused one.
    QFile::remove(QDir(outside.path()).filePath("kopie.report.json"));
    run(*w, "&Export...");
    ASSERT_EQ(fakes_.messages->boxes.size(), 1u);
    EXPECT_EQ(fakes_.messages->boxes[0].request.text, w->document().validate().error().message);
    EXPECT_FALSE(QFile::exists(QDir(outside.path()).filePath("kopie.report.json")));
}

TEST_F(DesignerCommandsTest, OdeslatMailsTheSavedLayoutFile) {
    std::vector<mail::MailArgs> sent;
    mail::setMailWindowRunner([&](const mail::MailArgs& a) {
        sent.push_back(a);
        return true;
    });
    auto w = window();
    run(*w, "O&deslat...");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].p_zobraz);
    EXPECT_EQ(sent[0].p_predmet, "Tisková sestava Protokol");
    // An unchanged layout is attached as it lies on disk, by its absolute path.
    EXPECT_EQ(sent[0].p_priloha,
              QStringList{QFileInfo(path("Protokol.report.json")).absoluteFilePath()});
    // Changed: saved first on "Ano", nothing sent on "Storno".
    editExpr(*w, "upper(c_info.text)");
    fakes_.messages->answers = {Answer::Cancel};
    run(*w, "O&deslat...");
    EXPECT_EQ(sent.size(), 1u);
    fakes_.messages->answers = {Answer::Yes};
    run(*w, "O&deslat...");
    ASSERT_EQ(sent.size(), 2u);
    // The attachment is the file, so the edit has to be in it by the time the mail window opens.
    EXPECT_TRUE(read(path("Protokol.report.json")).contains("upper(c_info.text)"));
}

TEST_F(DesignerCommandsTest, NajitAndNajitOpetWalkTheMatchesThenSayZapisNenalezen) {
    auto w = window();
    // Upper case is used on purpose: the search ignores case, and the match is selected in the
    // spelling of the layout.
    answerText({"C_INFO"});
    run(*w, "&Najít...");
    EXPECT_EQ(asked, QStringList{"Najít: Hledaný text:"});
    EXPECT_EQ(w->selectedObject(), std::pair(1, 0));
    EXPECT_EQ(w->objectEdit("expr")->selectedText(), "c_info");
    run(*w, "Najít o&pět");
    // The search moves on by object. pozn contains the text in two properties, expr and printWhen,
    // but counts as one stop, so the next step already reports the end.
    EXPECT_EQ(w->selectedObject(), std::pair(1, 1));
    EXPECT_TRUE(fakes_.messages->boxes.empty());
    run(*w, "Najít o&pět");
    ASSERT_EQ(fakes_.messages->boxes.size(), 1u);
    // The trailing spaces are part of the message.
    EXPECT_EQ(fakes_.messages->boxes[0].request.text, "Zápis nenalezen        ");
    EXPECT_EQ(fakes_.messages->boxes[0].request.title, kTitleWarning);
    EXPECT_EQ(fakes_.messages->boxes[0].request.icon, MessageIcon::Information);
    EXPECT_EQ(w->selectedObject(), std::pair(1, 1));  // stays where it was
    run(*w, "Najít o&pět");                           // from the top again
    EXPECT_EQ(w->selectedObject(), std::pair(1, 0));
    // A literal text is searched too; nothing found at all says so at once.
    answerText({"kontrole", "neni nikde"});
    run(*w, "&Najít...");
    // "kontrole" occurs in the fixed text of the header and in no expression, so finding it shows
    // that plain texts are searched.
    EXPECT_EQ(w->selectedObject(), std::pair(0, 0));
    run(*w, "&Najít...");
    EXPECT_EQ(fakes_.messages->texts().back(), "Zápis nenalezen        ");
    // Without a searched text "Najít opět" asks for one.
    auto fresh = window();
    asked.clear();
    // With no answers the prompt counts as cancelled, but it is still recorded, which is all this
    // check needs.
    answerText({});
    run(*fresh, "Najít o&pět");
    EXPECT_EQ(asked, QStringList{"Najít: Hledaný text:"});
}

TEST_F(DesignerCommandsTest, ZamenitReplacesInAllTextsAndExpressions) {
    auto w = window();
    w->selectObject(1, 1);
    std::pair<QString, QString> answer{"c_info", "c_data"};
    designerPrompts().replace = [&](const QString&, const QString&) {
        return std::optional(answer);
    };
    run(*w, "Za&měnit...");
    // The three places are the expr of radek and the expr and printWhen of pozn; unlike the
    // search, replacing counts each property.
    EXPECT_EQ(fakes_.messages->texts(), QStringList{"Zaměněno výskytů: 3."});
    // pozn was selected beforehand, so this also shows that the open property box follows the
    // replacement.
    EXPECT_EQ(w->objectEdit("printWhen")->text(), "not empty(c_data.pozn)");
    EXPECT_TRUE(w->document().isModified());
    // Saving clears the modified mark, which lets the later check show that a replacement without
    // matches does not set it again.
    ASSERT_TRUE(w->save());
    EXPECT_TRUE(read(path("Protokol.report.json")).contains("c_data.text"));

    fakes_.messages->boxes.clear();
    run(*w, "Za&měnit...");
    EXPECT_EQ(fakes_.messages->texts(), QStringList{"Zápis nenalezen        "});
    EXPECT_FALSE(w->document().isModified());
    // The last texts are offered again.
    QString offered;
    designerPrompts().replace = [&](const QString& find, const QString&) {
        offered = find;
        return std::optional<std::pair<QString, QString>>();
    };
    run(*w, "Za&měnit...");
    EXPECT_EQ(offered, "c_info");
}

TEST_F(DesignerCommandsTest, VlastnostiSetTheGridThatPositionsSnapTo) {
    auto w = window();
    // step is the grid after the answer, so a refused one repeats the value before it: -1, abc and
    // 101 leave 2.5. Comma and point are both accepted as the decimal sign, and 0 is a valid step.
    // The cases share one window and depend on their order.
    const struct {
        const char* answer;
        double step;
        bool refused;
    } cases[] = {
        {"2,5", 2.5, false}, {"-1", 2.5, true}, {"abc", 2.5, true},
        {"101", 2.5, true},  {"0", 0, false},   {"0.5", 0.5, false},
    };
    for (const auto& c : cases) {
        answerText({c.answer});
        fakes_.messages->boxes.clear();
        run(*w, "Vlast&nosti...");
        EXPECT_EQ(w->gridStep(), c.step) << c.answer;
        EXPECT_EQ(fakes_.messages->boxes.size(), c.refused ? 1u : 0u) << c.answer;
        if (c.refused)
            EXPECT_EQ(fakes_.messages->texts()[0], "Krok mřížky musí být číslo od 0 do 100 mm.");
    }
    answerText({"2,5"});
    run(*w, "Vlast&nosti...");
    w->selectObject(1, 0);
    const struct {
        const char* key;
        const char* typed;
        // Positions go to the nearest multiple of 2.5: 3.4 is 1.36 steps and becomes 2.5, 3.8 is
        // 1.52 steps and becomes 5, 101 is 40.4 steps and becomes 100, and 0.2 falls to 0.
        double stored;
    } snaps[] = {{"x", "3.4", 2.5}, {"y", "3,8", 5}, {"width", "101", 100}, {"height", "0.2", 0}};
    for (const auto& s : snaps) {
        w->objectEdit(s.key)->setText(s.typed);
        Q_EMIT w->objectEdit(s.key)->editingFinished();
        EXPECT_EQ(w->document().objectProperty(1, 0, s.key).toDouble(), s.stored) << s.key;
        // The box has to show the snapped number and not the typed one, or it would disagree with
        // the document.
        EXPECT_EQ(w->objectEdit(s.key)->text(), QString::number(s.stored)) << s.key;
    }
    // Other numbers do not snap.
    w->objectEdit("font.size")->setText("9");
    Q_EMIT w->objectEdit("font.size")->editingFinished();
    EXPECT_EQ(w->document().objectProperty(1, 0, "font.size").toDouble(), 9);
}

TEST_F(DesignerCommandsTest, PanelyNastrojuShowAndHideThePanels) {
    auto w = window();
    QStringList names;
    QList<bool> shown;
    // One flag for each panel in the order of the names; an empty optional is a cancelled dialog.
    // The prompt refers to this variable, so changing it changes the next answer.
    std::optional<QList<bool>> answer = QList<bool>{false, true, false};
    designerPrompts().panels = [&](const QStringList& n, const QList<bool>& s) {
        names = n;
        shown = s;
        return answer;
    };
    run(*w, "&Panely nástrojů...");
    EXPECT_EQ(names, (QStringList{"Pásma a objekty", "Vlastnosti objektu", "Stránka"}));
    EXPECT_EQ(shown, (QList<bool>{true, true, true}));
    EXPECT_TRUE(w->panel(0)->isHidden());
    EXPECT_FALSE(w->panel(1)->isHidden());
    EXPECT_TRUE(w->panel(2)->isHidden());
    answer.reset();  // cancelled: as it was
    run(*w, "&Panely nástrojů...");
    // The dialog is opened with the current state and not with the initial one, which also proves
    // that the first answer took effect.
    EXPECT_EQ(shown, (QList<bool>{false, true, false}));
    EXPECT_TRUE(w->panel(0)->isHidden());
    answer = QList<bool>{true, true, true};
    run(*w, "&Panely nástrojů...");
    EXPECT_FALSE(w->panel(0)->isHidden());
    EXPECT_FALSE(w->panel(2)->isHidden());
}

}  // namespace
}  // namespace zelvar::knih::designer
