/*
 * Checks the helpers behind the common window operations: matching agenda letters, building the
 * address of a law, listing external programs as menu items, filling in branch contacts and
 * repairing duplicate row keys. The helpers take their data as arguments, so no window is opened.
 * The menu tests work on real files in a temporary folder, and the key repair runs on a table held
 * in memory with its notices caught by fakes.
 */
#include "knih/ui/logic/baseops.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "../printers.h"
#include "fakes.h"

namespace zelvar::knih {
namespace {

// One shared letter is enough: "X9" matches "129" through the 9. Blanks around or instead of
// letters do not count, and case matters, so "a" does not match "A".
TEST(MessageplusTest, AnyAgendaLetterOfTheCompany) {
    struct Case {
        const char* letters;
        const char* moduly;
        bool result;
    } cases[] = {
        {"", "ABC", false},   {"   ", "ABC", false}, {"XY", "ABC", false},
        {" B ", "ABC", true}, {"X9", "129", true},   {"a", "A", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(messageplus(QString::fromLatin1(c.letters), QString::fromLatin1(c.moduly)),
                  c.result)
            << c.letters;
}

// A reference is number/year with an optional third part, and the address turns the first two
// round: 235/2004 becomes 2004-235. If either is missing or not made of digits, the result is the
// bare base address, not a half-built one.
TEST(SbirkazakonuTest, AddressOfTheLaw) {
    const QString base = QStringLiteral("https://zakony.example");
    struct Case {
        const char* reference;
        const char* address;
    } cases[] = {
        {"", "https://zakony.example"},
        {"235/2004", "https://zakony.example/cs/2004-235"},
        {" 235 / 2004 ", "https://zakony.example/cs/2004-235"},
        {"235/2004/#cast1-hlava2-dil3",
         "https://zakony.example/cs/2004-235?text=#cast1-hlava2-dil3"},
        {"235", "https://zakony.example"},
        {"235/20x4", "https://zakony.example"},
        {"../../etc/2004", "https://zakony.example"},
        {"235/2004/a b&c=d", "https://zakony.example/cs/2004-235?text=a%20b%26c%3Dd"},
    };
    // The third part goes into the query percent-encoded, so the & and = in "a b&c=d" become %26
    // and %3D and cannot start another parameter, while a leading # is kept as it is.
    for (const Case& c : cases)
        EXPECT_EQ(sbirkazakonuAddress(base, QString::fromUtf8(c.reference)),
                  QString::fromLatin1(c.address))
            << c.reference;
}

class PluginTest : public ::testing::Test {
protected:
    QString folder() const {
        return QDir(dir.path()).filePath(QStringLiteral("Externi/SklDokla/Ostatni"));
    }
    // Creates the folder on first use, so a test that needs it missing must look before calling
    // this. The script is never run; what counts is its name and its permissions.
    void program(const QString& name, bool executable = true) {
        QDir().mkpath(folder());
        QFile f(QDir(folder()).filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        f.close();
        // A file newly created through QFile has no execute permission on Unix, so it is added
        // here, and leaving it out gives a file that the menu must skip.
        if (executable) f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    QTemporaryDir dir;
};

TEST_F(PluginTest, FolderOfTheModuleAndButton) {
    EXPECT_EQ(pluginFolder(dir.path(), QStringLiteral("SklDokla"), QStringLiteral("Ostatni")),
              folder());
    // Each of these is empty, a dot name or contains a separator, so it is not one plain folder
    // name and could lead outside the Externi tree. The answer is then an empty string. The button
    // name is held to the same rule below.
    for (const char* bad : {"..", ".", "a/b", "a\\b", ""})
        EXPECT_EQ(pluginFolder(dir.path(), QString::fromLatin1(bad), QStringLiteral("Ostatni")),
                  QString())
            << bad;
    EXPECT_EQ(pluginFolder(dir.path(), QStringLiteral("SklDokla"), QStringLiteral("..")),
              QString());
}

TEST_F(PluginTest, NoExmProgramsNoItems) {
    EXPECT_TRUE(pluginMenuItems(folder()).empty());  // no folder
    program(QStringLiteral("prehled.sh"));
    // Executable and with exm_ in its name, but not at the start, so it is not an item.
    program(QStringLiteral("xexm_tisk"));
    EXPECT_TRUE(pluginMenuItems(folder()).empty());
}

TEST_F(PluginTest, ExmProgramsInNameOrder) {
    program(QStringLiteral("exm_prehled"));
    // The prefix is accepted in capitals too, and the order ignores case: by character codes this
    // name would come before exm_prehled, yet it is expected second.
    program(QStringLiteral("EXM_TISK_Faktur.sh"));
    program(QStringLiteral("exm_neni_program.txt"), false);  // not executable
    program(QStringLiteral("jiny"));
    // The link has the right prefix and points to an executable, and still gets no item.
    QFile::link(QDir(folder()).filePath(QStringLiteral("jiny")),
                QDir(folder()).filePath(QStringLiteral("exm_odkaz")));
    const auto items = pluginMenuItems(folder());
    // An assertion that ends the test, because the lines below index the first two items.
    ASSERT_EQ(items.size(), 2u);
    // Numbering starts at 101 and counts the programs kept, so skipped files leave no gaps.
    EXPECT_EQ(items[0].item, 101);
    EXPECT_EQ(items[0].prompt, QStringLiteral("Prehled"));
    EXPECT_EQ(items[0].program, QDir(folder()).filePath(QStringLiteral("exm_prehled")));
    EXPECT_EQ(items[1].item, 102);
    // Extension and prefix are cut off, the first letter is made a capital and the rest small:
    // EXM_TISK_Faktur.sh gives Tisk_faktur, with the inner underscore kept.
    EXPECT_EQ(items[1].prompt, QStringLiteral("Tisk_faktur"));
}

TEST(PluginPromptTest, NameWithoutExtensionAndPrefix) {
    EXPECT_EQ(pluginPrompt(QStringLiteral("exm_prehled")), QStringLiteral("Prehled"));
    EXPECT_EQ(pluginPrompt(QStringLiteral("exm_PREHLED.app")), QStringLiteral("Prehled"));
    // The first letter is raised by Unicode rules, so an accented č becomes Č.
    EXPECT_EQ(pluginPrompt(QStringLiteral("exm_čtvrtletí.sh")), QStringLiteral("Čtvrtletí"));
}

// Gives a marker for a variable that does not exist, so that a missing one can be told from an
// empty one.
QString text(const VariableSet& vars, const char* name) {
    const Variable* v = vars.find(QString::fromLatin1(name));
    return v ? textOf(std::get<Value>(*v)) : QStringLiteral("<none>");
}

TEST(IdentifikacepobockaTest, BranchFieldsThenIssuerContacts) {
    VariableSet vars;
    vars.set(QStringLiteral("p_adresa1u"), Value(QStringLiteral("Želva s.r.o.")));
    vars.set(QStringLiteral("p_adresa2u"), Value(QStringLiteral("Hlavní 1")));
    vars.set(QStringLiteral("p_telefonu"), Value(QStringLiteral("111 111 111")));
    vars.set(QStringLiteral("p_mailu"), Value(QStringLiteral("firma@zelva.cz")));
    BranchContacts branch;
    // The spaces around the text are there to be trimmed. adresa1 is not set at all, so the
    // company's own name must survive.
    branch.adresa2 = QStringLiteral("  Pobočná 5 ");
    branch.psc = QStringLiteral("60200");
    branch.telefon = QString();  // empty: the company's phone stays
    branch.mail = QStringLiteral("brno@zelva.cz");

    applyBranchIdentification(vars, branch, std::nullopt);
    EXPECT_EQ(text(vars, "p_adresa1u"), QStringLiteral("Želva s.r.o."));
    EXPECT_EQ(text(vars, "p_adresa2u"), QStringLiteral("Pobočná 5"));
    EXPECT_EQ(text(vars, "p_pscu"), QStringLiteral("602 00"));
    EXPECT_EQ(text(vars, "p_telefonu"), QStringLiteral("111 111 111"));
    EXPECT_EQ(text(vars, "p_mailu"), QStringLiteral("brno@zelva.cz"));
    // Neither the company nor the branch has a fax, and the variable is not created just to hold
    // an empty text.
    EXPECT_EQ(text(vars, "p_faxu"), QStringLiteral("<none>"));

    // Applied over the result of the first call. The issuer's phone wins over the others, and his
    // empty mail leaves the branch's address standing.
    applyBranchIdentification(vars, branch, SellerContacts{QStringLiteral("777 000 111"), {}});
    EXPECT_EQ(text(vars, "p_telefonu"), QStringLiteral("777 000 111"));
    EXPECT_EQ(text(vars, "p_mailu"), QStringLiteral("brno@zelva.cz"));
}

// Five digits get a space after the third. Text already in that form stays, and anything else is
// only trimmed, as with the four digits of " 1100 " or the letters of SK-811.
TEST(IdentifikacepobockaTest, PostCodeFormat) {
    EXPECT_EQ(pscText(QStringLiteral("11000")), QStringLiteral("110 00"));
    EXPECT_EQ(pscText(QStringLiteral("110 00")), QStringLiteral("110 00"));
    EXPECT_EQ(pscText(QStringLiteral(" 1100 ")), QStringLiteral("1100"));
    EXPECT_EQ(pscText(QStringLiteral("SK-811")), QStringLiteral("SK-811"));
}

// Keeps the keys in a public vector whose index is the row number, and counts commits, so a test
// can check both the new keys and how often they were saved.
class MemoryGuidTable : public GuidRepairTable {
public:
    explicit MemoryGuidTable(std::vector<QString> g, bool field = true)
        : rows(std::move(g)), field_(field) {}
    bool hasGuidField() const override { return field_; }
    std::vector<QString> guids() const override { return rows; }
    void setGuid(int row, const QString& guid) override { rows[row] = guid; }
    void commit() override { ++commits; }
    std::vector<QString> rows;
    int commits = 0;

private:
    bool field_;
};

TEST(KontrolaguidTest, SharedAndBlankKeysGetNewOnesOfTheirOwn) {
    testing::ScopedFakes fakes;
    const QString kept = QStringLiteral("11111111-1111-1111-1111-111111111111");
    const QString shared = QStringLiteral("22222222-2222-2222-2222-222222222222");
    MemoryGuidTable table({shared, kept, QStringLiteral("  "), shared});
    int n = 0;
    // The counter makes each generated key different, which the check for four distinct keys
    // depends on.
    const int repaired = repairGuids(table, false, [&]() -> QString {
        return QStringLiteral("AAAAAAAA-0000-0000-0000-00000000000") + QString::number(++n);
    });
    // Both rows with the shared key are replaced, not just the second, and the blank one as well:
    // 2 + 1 = 3. No row is left with the old shared key, while the unique one is untouched.
    EXPECT_EQ(repaired, 3);
    EXPECT_EQ(table.rows[1], kept);
    const std::set<QString> distinct(table.rows.begin(), table.rows.end());
    EXPECT_EQ(distinct.size(), 4u);
    EXPECT_FALSE(distinct.count(shared));
    EXPECT_EQ(table.commits, 1);
    EXPECT_EQ(fakes.messages->noticeTexts(),
              QStringList{QStringLiteral("Čekejte, prosím, přiděluji položkám jedinečný klíč...")});
    EXPECT_EQ(fakes.messages->clears, 1);
}

TEST(KontrolaguidTest, SqlModeOrNoGuidFieldDoesNothing) {
    testing::ScopedFakes fakes;
    MemoryGuidTable sql({QString(), QString()});
    // Both keys are blank and would be replaced otherwise. The flag stops the repair before
    // anything is written, so not even a commit follows.
    EXPECT_EQ(repairGuids(sql, true, [] { return QStringLiteral("X"); }), 0);
    EXPECT_EQ(sql.rows, (std::vector<QString>{QString(), QString()}));
    EXPECT_EQ(sql.commits, 0);
    MemoryGuidTable noField({QString()}, false);
    EXPECT_EQ(repairGuids(noField, false, [] { return QStringLiteral("X"); }), 0);
    EXPECT_EQ(noField.commits, 0);
    EXPECT_TRUE(fakes.messages->notices.empty());
}

TEST(KontrolaguidTest, UniqueKeysOnlyCommit) {
    testing::ScopedFakes fakes;
    MemoryGuidTable table({QStringLiteral("A"), QStringLiteral("B")});
    EXPECT_EQ(repairGuids(table, false, [] { return QStringLiteral("X"); }), 0);
    // The commit takes place even when no key had to change, but the notice appears only if there
    // is something to repair.
    EXPECT_EQ(table.commits, 1);
    EXPECT_TRUE(fakes.messages->notices.empty());
}

}  // namespace
}  // namespace zelvar::knih
