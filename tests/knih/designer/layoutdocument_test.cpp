/*
 * Checks the layout document apart from its window: reading, editing, saving, creating, importing,
 * exporting, searching and replacing. Objects are addressed by band index and object index in tree
 * order, and their properties by a key that may be dotted. Setters accept values the engine would
 * reject; saving and exporting are where the layout is checked, and they return an empty string on
 * success or the message to show. Many tests therefore edit, save and then reread the file,
 * through a new document or the report engine's own loader, so that the result does not come from
 * memory.
 */
#include "knih/designer/layoutdocument.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace zelvar::knih::designer {
namespace {

using report::LayoutKind;

// The group's header and footer stand outside "bands", so the order in this text differs from the
// tree order. The field and the line carry no name, which exercises the captions made up for
// unnamed objects.
const char* kReport = R"({
  "title": "Kniha",
  "groups": [{"name": "ucet", "expr": "ucet",
              "header": {"height": 5, "objects": [{"type": "field", "field": "ucet",
                         "x": 0, "y": 0, "width": 30, "height": 5}]},
              "footer": {"height": 5}}],
  "bands": {
    "pageHeader": {"height": 8, "objects": [
      {"type": "text", "name": "nadpis", "x": 0, "y": 0, "width": 100, "height": 6,
       "expr": "p_nadpis"}]},
    "detail": {"height": 4, "objects": [
      {"type": "text", "name": "radek", "x": 0, "y": 0, "width": 100, "height": 4,
       "expr": "c_info.text"},
      {"type": "line", "x": 0, "y": 4, "width": 100, "height": 0}]}
  }
})";

// A single band, so the text "jmeno" is object (0, 0). No "order" is given;
// LabelLayoutEditsLabelSettings adds it.
const char* kLabel = R"({
  "page": {"size": "A4"},
  "label": {"columns": 3, "rows": 8},
  "bands": {"detail": {"height": 30, "objects": [
    {"type": "text", "name": "jmeno", "x": 2, "y": 2, "width": 60, "height": 5, "expr": "nazev"}]}}
})";

class LayoutDocumentTest : public ::testing::Test {
protected:
    // Writes a layout into the test's folder and returns its full path. WriteOnly truncates, so an
    // existing file of that name is replaced, and the file is closed on return, ready to be
    // opened.
    QString write(const QString& file, const char* text) {
        QFile f(QDir(dir_.path()).filePath(file));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return f.fileName();
    }
    LayoutDocument open(const QString& path) {
        QString error;
        auto d = LayoutDocument::open(path, &error);
        EXPECT_TRUE(d) << error.toStdString();
        return *d;
    }
    // Deleted with its content after each test, which is why the tests can use the same file names
    // and count the files in the folder.
    QTemporaryDir dir_;
};

TEST_F(LayoutDocumentTest, TreeListsBandsInPrintingOrderWithObjects) {
    const LayoutDocument d = open(write("Kniha.report.json", kReport));
    EXPECT_EQ(d.kind(), LayoutKind::Report);
    EXPECT_EQ(d.name(), "Kniha");
    const auto bands = d.bands();
    ASSERT_EQ(bands.size(), 4u);
    EXPECT_EQ(bands[0].caption, "záhlaví stránky");
    EXPECT_EQ(bands[1].caption, "záhlaví skupiny „ucet“");
    EXPECT_EQ(bands[2].caption, "detail");
    EXPECT_EQ(bands[3].caption, "zápatí skupiny „ucet“");
    EXPECT_EQ(bands[1].objects, QStringList{"field 1"});
    EXPECT_EQ(bands[2].objects, (QStringList{"radek", "line 2"}));
}

TEST_F(LayoutDocumentTest, EditedPropertiesAreSavedAndReadBack) {
    const QString path = write("Kniha.report.json", kReport);
    LayoutDocument d = open(path);
    // The table is used twice, to set the values and to compare them after rereading. Dotted keys
    // reach into nested objects, so font.family and font.bold must end up side by side in one
    // "font" object. The last row edits the field in the group header, which is stored under
    // "groups" rather than "bands".
    struct Case {
        int band, object;
        const char* key;
        QJsonValue value;
    } cases[] = {
        {2, 0, "expr", QStringLiteral("upper(c_info.text)")},
        {2, 0, "x", 5.5},
        {2, 0, "format", QStringLiteral("N2")},
        {2, 0, "font.family", QStringLiteral("DejaVu Sans")},
        {2, 0, "font.bold", true},
        {2, 0, "printWhen", QStringLiteral("not empty(c_info.text)")},
        {1, 0, "width", 40},
    };
    for (const Case& c : cases) ASSERT_TRUE(d.setObjectProperty(c.band, c.object, c.key, c.value));
    d.setPageProperty("orientation", QStringLiteral("landscape"));
    d.setPageProperty("margins.left", 20);
    EXPECT_TRUE(d.isModified());
    ASSERT_EQ(d.save().toStdString(), "");
    EXPECT_FALSE(d.isModified());

    const LayoutDocument again = open(path);
    for (const Case& c : cases)
        EXPECT_EQ(again.objectProperty(c.band, c.object, c.key), c.value) << c.key;
    EXPECT_EQ(again.pageProperty("orientation").toString(), "landscape");
    EXPECT_EQ(again.pageProperty("margins.left").toDouble(), 20);
    // Reading back through the document alone could hide a key the engine does not know, so the
    // bold flag is also checked in the engine's own structure.
    auto layout = report::loadLayout(path);
    ASSERT_TRUE(layout) << layout.error().message.toStdString();
    EXPECT_TRUE(layout.value().detail.objects[0].font.bold);
}

TEST_F(LayoutDocumentTest, EmptyValueRemovesProperty) {
    LayoutDocument d = open(write("Kniha.report.json", kReport));
    ASSERT_TRUE(d.setObjectProperty(2, 0, "font.bold", true));
    // Null stands for removal. Bold was the sole member of "font", so the emptied "font" object
    // has to go too; undefined means the key is absent, not that it holds null.
    ASSERT_TRUE(d.setObjectProperty(2, 0, "font.bold", QJsonValue::Null));
    EXPECT_TRUE(d.objectProperty(2, 0, "font").isUndefined());
    // Refusals at the setter: a key that is not an editable property, then band 9 where the tree
    // has four bands.
    EXPECT_FALSE(d.setObjectProperty(2, 0, "command", QStringLiteral("x")));
    EXPECT_FALSE(d.setObjectProperty(9, 0, "x", 1));
}

TEST_F(LayoutDocumentTest, InvalidEditIsRefusedAndFileKept) {
    const QString path = write("Kniha.report.json", kReport);
    // Each row breaks the layout in its own way: an unfinished expression, a negative width, and a
    // "text" added to an object that already has "expr", where one excludes the other.
    struct Case {
        const char* key;
        QJsonValue value;
        const char* message;
    } cases[] = {
        {"expr", QStringLiteral("c_info.text +"),
         "Sestava „Kniha“: pásmo „detail“, objekt „radek“"},
        {"width", -3, "vlastnost „width“ musí být číslo"},
        {"text", QStringLiteral("pevný"), "text má mít buď „text“, nebo „expr“"},
    };
    for (const Case& c : cases) {
        // Opened anew for each row, so that an earlier fault cannot cause the message of a later
        // one.
        LayoutDocument d = open(path);
        ASSERT_TRUE(d.setObjectProperty(2, 0, c.key, c.value));
        const QString error = d.save();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.message))) << error.toStdString();
        // A refused save keeps the edit pending in the document, while the file still holds the
        // old expression.
        EXPECT_TRUE(d.isModified());
        EXPECT_EQ(open(path).objectProperty(2, 0, "expr").toString(), "c_info.text");
    }
}

TEST_F(LayoutDocumentTest, SaveAsNewNameShowsInTheFolderList) {
    LayoutDocument d = open(write("Kniha.report.json", kReport));
    ASSERT_TRUE(d.setObjectProperty(2, 0, "expr", QStringLiteral("c_info.text + '!'")));
    // From here on the document stands for the new file: name() and path() follow it, and the
    // original keeps its old expression.
    ASSERT_EQ(d.saveAs("Kniha upravená"), "");
    EXPECT_EQ(d.name(), "Kniha upravená");
    QStringList names;
    for (const auto& f : report::layoutFiles(dir_.path(), LayoutKind::Report)) names << f.name;
    // The endings take part in the sorting. After "Kniha" one file name goes on with a space and
    // the other with the dot of ".report.json"; the space sorts first, so the longer name leads.
    EXPECT_EQ(names, (QStringList{"Kniha upravená", "Kniha"}));  // by file name
    EXPECT_EQ(open(d.path()).objectProperty(2, 0, "expr").toString(), "c_info.text + '!'");
    EXPECT_EQ(open(QDir(dir_.path()).filePath("Kniha.report.json"))
                  .objectProperty(2, 0, "expr")
                  .toString(),
              "c_info.text");
    // Names are matched without regard to case, and the message spells the name as the existing
    // file does. With overwriting allowed the save replaces that layout, so the folder still lists
    // two and not three.
    EXPECT_EQ(d.saveAs("KNIHA"), "Sestava „Kniha“ už existuje.");
    EXPECT_EQ(d.saveAs("KNIHA", true), "");
    EXPECT_EQ(report::layoutFiles(dir_.path(), LayoutKind::Report).size(), 2);
}

TEST_F(LayoutDocumentTest, NamesOutsideTheFolderAreRefused) {
    LayoutDocument d = open(write("Kniha.report.json", kReport));
    const QString absolute = QDir(dir_.path()).filePath("jinam");
    // Covers the parent folder, a subfolder with either slash, the bare "..", a drive prefix
    // without a slash and an absolute path.
    for (const QString& name :
         {QStringLiteral("../Kniha"), QStringLiteral("pod/Kniha"), QStringLiteral("pod\\Kniha"),
          QStringLiteral(".."), QStringLiteral("C:Kniha"), absolute}) {
        EXPECT_EQ(d.saveAs(name), QStringLiteral("Název sestavy „%1“ nelze použít: sestava se "
                                                 "ukládá jen do své složky, název nesmí obsahovat "
                                                 "„/“, „\\“, „..“ ani cestu.")
                                      .arg(name))
            << name.toStdString();
    }
    // A name of blanks alone counts as no name and gets its own message.
    EXPECT_EQ(d.saveAs(" "), "Zadejte název sestavy.");
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{"Kniha.report.json"});
}

TEST_F(LayoutDocumentTest, LabelLayoutEditsLabelSettings) {
    LayoutDocument d = open(write("Adresy.label.json", kLabel));
    EXPECT_EQ(d.kind(), LayoutKind::Label);
    // Label settings have their own setter, as they belong to the layout and not to a band or
    // object.
    d.setLabelProperty("rows", 7);
    d.setLabelProperty("order", QStringLiteral("down"));
    ASSERT_TRUE(d.setObjectProperty(0, 0, "expr", QStringLiteral("upper(nazev)")));
    ASSERT_EQ(d.saveAs("Adresy 3x7"), "");
    auto layout = report::loadLayout(d.path());
    ASSERT_TRUE(layout) << layout.error().message.toStdString();
    EXPECT_EQ(layout.value().label.rows, 7);
    // The "down" order set above is what the engine reads as across being false.
    EXPECT_FALSE(layout.value().label.across);
    EXPECT_EQ(report::layoutFiles(dir_.path(), LayoutKind::Label).size(), 2);
    // Zero lies just under the permitted range of 1 to 100. The setter takes it and save() reports
    // it.
    d.setLabelProperty("columns", 0);
    EXPECT_TRUE(d.save().contains("vlastnost „columns“ musí být číslo od 1 do 100"));
}

TEST_F(LayoutDocumentTest, OpenRefusesWhatIsNotALayout) {
    QString error;
    // The content is valid JSON, so it is the ending that gets this file refused. The next one has
    // a proper ending and breaks off in the middle of the JSON.
    EXPECT_FALSE(LayoutDocument::open(write("x.txt", "{}"), &error));
    EXPECT_EQ(error, "Soubor „x.txt“ není tisková sestava (.report.json, .label.json).");
    EXPECT_FALSE(LayoutDocument::open(write("Vadná.report.json", "{\"bands\": "), &error));
    EXPECT_EQ(error, "Sestava „Vadná“: soubor není platný JSON.");
}

TEST_F(LayoutDocumentTest, CreateWritesAnEmptyLayoutTheEngineAccepts) {
    // Both rounds use the name "Nová" in one folder without a clash, because the ending differs by
    // kind.
    for (const LayoutKind kind : {LayoutKind::Report, LayoutKind::Label}) {
        QString error;
        auto d = LayoutDocument::create(dir_.path(), "Nová", kind, &error);
        ASSERT_TRUE(d) << error.toStdString();
        EXPECT_EQ(d->kind(), kind);
        EXPECT_FALSE(d->isModified());
        auto layout = report::loadLayout(d->path());
        ASSERT_TRUE(layout) << layout.error().message.toStdString();
        EXPECT_EQ(layout.value().kind, kind);
        // The lower-case spelling shows that layouts are looked up without regard to case.
        EXPECT_TRUE(report::findLayout(dir_.path(), "nová", kind));
    }
}

TEST_F(LayoutDocumentTest, CreateRefusesBadOrTakenNames) {
    write("Kniha.report.json", kReport);
    // The messages are compared by their beginning, so the refused paths need not repeat the whole
    // explanation that NamesOutsideTheFolderAreRefused checks in full.
    const struct {
        const char* name;
        const char* message;
    } cases[] = {
        {"KNIHA", "Sestava „Kniha“ už existuje."},
        {"../Kniha2", "Název sestavy „../Kniha2“ nelze použít"},
        {"a/b", "Název sestavy „a/b“ nelze použít"},
        {"a\\b", "Název sestavy „a\\b“ nelze použít"},
        {"", "Zadejte název sestavy."},
    };
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(LayoutDocument::create(dir_.path(), c.name, LayoutKind::Report, &error))
            << c.name;
        EXPECT_TRUE(error.startsWith(QString::fromUtf8(c.message))) << error.toStdString();
    }
    // One file is left, the one written at the start, so a refused creation leaves nothing behind.
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files).size(), 1);
    // The same name as a label layout is another file.
    QString error;
    EXPECT_TRUE(LayoutDocument::create(dir_.path(), "Kniha", LayoutKind::Label, &error));
}

TEST_F(LayoutDocumentTest, ImportCopiesOnlyWhatTheEngineReads) {
    QTemporaryDir outside;
    // Writes a source file outside the layout folder, so that importing has to bring it in.
    auto put = [&](const QString& file, const char* text) {
        QFile f(QDir(outside.path()).filePath(file));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        return f.fileName();
    };
    const QString good = put("Obraty.report.json", kReport);
    EXPECT_EQ(LayoutDocument::importLayout(good, dir_.path(), false), "");
    EXPECT_TRUE(report::findLayout(dir_.path(), "Obraty", LayoutKind::Report));

    // A faulty layout is refused with the engine's own message; nothing reaches the folder.
    const QString bad = put("Vadna.report.json", R"({"bands": {"detail": {"height": 4, "objects": [
            {"type": "text", "name": "x", "x": 0, "y": 0, "width": 10, "height": 4,
             "expr": "a +"}]}}})");
    const QString notJson = put("Smeti.label.json", "{nic");
    const QString other = put("Obraty.txt", kReport);
    // One source per kind of refusal: a faulty expression, text that is not JSON and an unknown
    // ending. The expected message is taken from the engine by loading the same file, which keeps
    // the two from drifting apart.
    for (const QString& source : {bad, notJson, other}) {
        const auto engine = report::loadLayout(source);
        ASSERT_FALSE(engine);
        EXPECT_EQ(LayoutDocument::importLayout(source, dir_.path(), false), engine.error().message);
    }
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files), QStringList{"Obraty.report.json"});

    // An existing one only with overwrite; the folder's own file is not imported onto itself.
    bool exists = false;
    // The flag lets a caller tell a name already taken from other failures, for instance to repeat
    // the call with overwriting.
    EXPECT_EQ(LayoutDocument::importLayout(good, dir_.path(), false, &exists),
              "Sestava „Obraty“ už existuje.");
    EXPECT_TRUE(exists);
    // exists is still true from the call before, so finding it false afterwards proves that the
    // import resets it.
    EXPECT_EQ(LayoutDocument::importLayout(good, dir_.path(), true, &exists), "");
    EXPECT_FALSE(exists);
    EXPECT_EQ(LayoutDocument::importLayout(QDir(dir_.path()).filePath("Obraty.report.json"),
                                           dir_.path(), true),
              "Sestava „Obraty“ už je ve složce sestav.");
}

TEST_F(LayoutDocumentTest, ExportWritesTheEditedLayoutWithItsEnding) {
    LayoutDocument d = open(write("Kniha.report.json", kReport));
    // Left unsaved on purpose: the exported file must hold the edited state in memory, not what is
    // on disk.
    ASSERT_TRUE(d.setObjectProperty(0, 0, "expr", "upper(p_nadpis)"));
    QTemporaryDir outside;
    // Without an ending the one for the layout's kind is added, so "kopie" becomes
    // "kopie.report.json". An ending already there is recognised in either case, so
    // "b.REPORT.JSON" below stays as it is.
    const QString target = QDir(outside.path()).filePath("kopie");
    EXPECT_EQ(d.exportTo(target), "");
    auto layout = report::loadLayout(target + ".report.json");
    ASSERT_TRUE(layout) << layout.error().message.toStdString();
    EXPECT_EQ(open(target + ".report.json").objectProperty(0, 0, "expr"), "upper(p_nadpis)");
    EXPECT_EQ(d.exportTo(QDir(outside.path()).filePath("b.REPORT.JSON")), "");
    EXPECT_TRUE(QFile::exists(QDir(outside.path()).filePath("b.REPORT.JSON")));
    EXPECT_TRUE(d.isModified());  // the layout's own file is not saved by an export

    // The layout is checked before writing: the export returns the same message as validate(), and
    // no file appears.
    ASSERT_TRUE(d.setObjectProperty(0, 0, "expr", "p_nadpis +"));
    const QString error = d.exportTo(QDir(outside.path()).filePath("vadna"));
    EXPECT_EQ(error, d.validate().error().message);
    EXPECT_FALSE(QFile::exists(QDir(outside.path()).filePath("vadna.report.json")));
}

TEST_F(LayoutDocumentTest, FindGoesThroughTextsAndExpressionsInTreeOrder) {
    const LayoutDocument d = open(write("Kniha.report.json", kReport));
    // Tree: 0 pageHeader (nadpis: p_nadpis), 1 group header (field ucet), 2 detail
    // (radek: c_info.text, line), 3 group footer.
    const struct {
        // The search ignores case and starts after the given object, with -1, -1 meaning from the
        // beginning. It does not wrap round: "info" occurs only at (2, 0), so searching on from
        // there finds nothing. A null key marks the rows that expect no hit, among them the empty
        // text.
        const char* text;
        int band, object;  // searched after
        int hitBand, hitObject;
        const char* key;
    } cases[] = {
        {"P_NADPIS", -1, -1, 0, 0, "expr"}, {"info", -1, -1, 2, 0, "expr"},
        {"info", 2, 0, -1, -1, nullptr},    {"p_", 0, 0, -1, -1, nullptr},
        {"ucet", -1, -1, -1, -1, nullptr},  // a field name is no text or expression
        {"", -1, -1, -1, -1, nullptr},
    };
    for (const auto& c : cases) {
        const auto hit = d.findText(c.text, c.band, c.object);
        if (!c.key) {
            EXPECT_FALSE(hit) << c.text;
            continue;
        }
        ASSERT_TRUE(hit) << c.text;
        EXPECT_EQ(hit->band, c.hitBand) << c.text;
        EXPECT_EQ(hit->object, c.hitObject) << c.text;
        EXPECT_EQ(hit->key, c.key) << c.text;
    }
}

TEST_F(LayoutDocumentTest, ReplaceChangesEveryTextAndCountsWithoutOverlaps) {
    // The raw string needs the delimiter j because the JSON itself contains a closing bracket
    // followed by a quote, after UCET.nazev, which would end a plain raw string there.
    LayoutDocument d = open(write("Kniha.report.json", R"j({"bands": {
      "pageHeader": {"height": 8, "objects": [
        {"type": "text", "x": 0, "y": 0, "width": 100, "height": 6, "text": "Aaa ucet aaa"}]},
      "detail": {"height": 4, "objects": [
        {"type": "text", "x": 0, "y": 0, "width": 100, "height": 4, "expr": "ucet.nazev",
         "printWhen": "not empty(UCET.nazev)"}]}}})j"));
    // In "Aaa" the match takes the first two letters and goes on after them, leaving "ba"; the
    // lower-case "aaa" gives the same. That makes two replacements, where overlapping matches
    // would have made four.
    EXPECT_EQ(d.replaceText("aa", "b"), 2);
    EXPECT_EQ(d.objectProperty(0, 0, "text").toString(), "ba ucet ba");
    // One hit each in the page header's text, in "expr" and in "printWhen", where UCET matches
    // despite its case. The replacement contains the searched word, so inserted text must not be
    // searched again. Without groups "detail" is band 1 here.
    EXPECT_EQ(d.replaceText("ucet", "c_ucet"), 3);
    EXPECT_EQ(d.objectProperty(1, 0, "expr").toString(), "c_ucet.nazev");
    EXPECT_EQ(d.objectProperty(1, 0, "printWhen").toString(), "not empty(c_ucet.nazev)");
    EXPECT_TRUE(d.isModified());
    EXPECT_TRUE(d.validate()) << d.validate().error().message.toStdString();

    LayoutDocument same = open(write("Jina.report.json", kReport));
    // With no hit, or with an empty search text, nothing is replaced and the document must not
    // count as modified.
    EXPECT_EQ(same.replaceText("nic takoveho", "x"), 0);
    EXPECT_EQ(same.replaceText("", "x"), 0);
    EXPECT_FALSE(same.isModified());
}

}  // namespace
}  // namespace zelvar::knih::designer
