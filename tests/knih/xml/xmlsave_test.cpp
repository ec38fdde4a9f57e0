// Saving a filled document through the save dialog hooks and the skeleton of a template.
#include "knih/xml/xmlsave.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "fakes.h"
#include "knih/xml/qvrappxml.h"
#include "knih/xml/qvrappxml2016.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace zelvar::knih {
namespace {

using zelvar::testing::ScopedFakes;

// Installs dialog hooks that answer with `answer` inside the program folder and remember.
struct DialogHooks {
    // The hooks are global, so the old set is copied before it is replaced. The new functions
    // capture this object by its address, which is why it must stay in place while they are
    // installed.
    explicit DialogHooks(ScopedFakes& f) : fakes(f) {
        XmlSaveHooks& h = xmlSaveHooks();
        saved = h;
        h.rememberedFolder = [this](const QString& key) { return remembered.value(key); };
        h.rememberFolder = [this](const QString& key, const QString& folder) {
            remembered[key] = folder;
        };
        h.chooseFile = [this](const QString& prompt, const QString& name, const QString& folder) {
            prompts << prompt;
            names << name;
            folders << folder;
            // An empty answer plays the user who cancels the dialog. Otherwise the answer is taken
            // as a path inside the program folder.
            return answer.isEmpty() ? QString() : fakes.path(answer);
        };
        h.setClipboardText = [this](const QString& text) { clipboard = text; };
    }
    // Putting the old hooks back is essential: the installed functions would otherwise point to a
    // destroyed object in later tests.
    ~DialogHooks() { xmlSaveHooks() = saved; }
    ScopedFakes& fakes;
    XmlSaveHooks saved;
    QMap<QString, QString> remembered;
    // The three lists grow together, so the same index in each belongs to the same dialog.
    QStringList prompts, names, folders;
    QString answer;
    QString clipboard;
};

TEST(XmlSave, SavesWhereTheUserChoseAndRemembersTheFolder) {
    ScopedFakes fakes;
    DialogHooks hooks(fakes);
    QDir(fakes.programDir()).mkpath("vystup");
    hooks.answer = "vystup/Přehled 2024.xml";
    Qvrappxml x;
    x.p_window = "PrehledOSSZ";
    ASSERT_TRUE(x.loadText("<a><b>1</b></a>"));
    const QString path = x.save("Přehled: 2024/01*<>");
    // The path returned is the one chosen in the dialog, not the name that was proposed.
    EXPECT_EQ(path, fakes.path("vystup/Přehled 2024.xml"));
    EXPECT_EQ(hooks.prompts.value(0), kTextXmlSavePrompt);
    // The colon, slash, asterisk and angle brackets are dropped from the proposed name, not
    // replaced, so 2024/01 becomes 202401. The blank after the colon stays and the extension is
    // added.
    EXPECT_EQ(hooks.names.value(0), "Přehled 202401.xml");
    // The key is the window name in lower case followed by XmlExport, so each window remembers its
    // own folder.
    EXPECT_EQ(hooks.remembered.value("prehledosszXmlExport"), fakes.path("vystup"));
    // A successful save also empties the wrapper, so it has to be loaded again before it can be
    // used further.
    EXPECT_TRUE(x.c_XML().empty());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("<b>1</b>"));

    // The next dialog starts in the remembered folder; a cancel saves nothing.
    hooks.answer.clear();
    Qvrappxml2016 y;
    // The other wrapper class uses the same window name and therefore shares the remembered
    // folder.
    y.p_window = "PrehledOSSZ";
    ASSERT_TRUE(y.load({}, "<a/>"));
    // A cancelled dialog gives an empty path, which is how the caller learns that no file was
    // written.
    EXPECT_EQ(y.save("x"), "");
    EXPECT_EQ(hooks.folders.value(1), fakes.path("vystup"));
}

TEST(XmlSave, SkeletonListsTheValuesToFillAndEmptiesThem) {
    ScopedFakes fakes;
    DialogHooks hooks(fakes);
    fakes.writeFile(
        "sablony/ossz.xml",
        "<pvpoj xmlns=\"urn:x\" verze=\"3\"><dokument><kod>0</kod><datum/></dokument></pvpoj>");
    Qvrappxml x;
    // One call fills the clipboard and writes two files into the generator folder, both named
    // after the template: ossz.txt with the code lines and ossz_empty.xml with the values cleared.
    x.generlist(fakes.path("sablony/ossz.xml"), "Přehled");
    EXPECT_TRUE(hooks.clipboard.contains("x.setvalue(\"pvpoj/verze\");"));
    EXPECT_TRUE(hooks.clipboard.contains("x.setvalue(\"pvpoj/dokument/kod\");"));
    EXPECT_TRUE(hooks.clipboard.contains("x.save(\"Přehled\");"));
    QFile text(fakes.path("XML prg generátor/ossz.txt"));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(text.readAll()), hooks.clipboard);
    QFile empty(fakes.path("XML prg generátor/ossz_empty.xml"));
    ASSERT_TRUE(empty.open(QIODevice::ReadOnly));
    const QByteArray emptied = empty.readAll();
    EXPECT_FALSE(emptied.contains("<kod>0</kod>"));
    // The namespace declaration has to survive the emptying, because without it the elements would
    // belong to another namespace.
    EXPECT_TRUE(emptied.contains("xmlns=\"urn:x\""));

    Qvrappxml2016 y;
    // This call writes ossz.txt again under the same name, so the file must be read after it to
    // see the lines of the second wrapper.
    y.generlist(fakes.path("sablony/ossz.xml"));
    QFile text2(fakes.path("XML prg generátor/ossz.txt"));
    ASSERT_TRUE(text2.open(QIODevice::ReadOnly));
    const QString lines = QString::fromUtf8(text2.readAll());
    // This wrapper marks an attribute with @, while the skeleton of the other one lists it as
    // pvpoj/verze.
    EXPECT_TRUE(lines.contains("x.setvalue(\"pvpoj/@verze\");"));
    EXPECT_TRUE(lines.contains("x.setvalue(\"pvpoj/dokument/datum\");"));
    EXPECT_FALSE(lines.contains("xmlns"));
}

}  // namespace
}  // namespace zelvar::knih
