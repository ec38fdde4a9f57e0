// The print settings window and the recipient read from the company file, over a company
// created from the schema in a temporary program folder.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QTableWidget>

#include "fakes.h"
#include "knih/data/cursor.h"
#include "knih/data/dataset.h"
#include "knih/data/schema.h"
#include "knih/data/schemaupdate.h"
#include "knih/printout/ui/printoutwindows.h"
#include "knih/records/parametrystore.h"
#include "knih/settings/hooks.h"
#include "knih/settings/windowsettings.h"

namespace zelvar::testing {
namespace {

using namespace zelvar::knih;
using namespace zelvar::knih::printout;

// Runs the print settings window and the recipient lookup against company files created from the
// schema. SetUp declares the tables once, selects company and workstation, creates the system and
// company files and then installs the parameter store. Each test writes through one window or
// DataSet and reads through another, so a value passes only if it was really saved. TearDown puts
// back the settings hooks that were in force before.
class CompanyTest : public ::testing::Test {
protected:
    void SetUp() override {
        static bool declared = false;
        // The schema belongs to the process while SetUp runs for each test, so the flag keeps the
        // same tables from being declared twice. The declarations have to come before
        // createCompany, which builds the files from them.
        if (!declared) {
            declared = true;
            declareRecordsTables(appSchema());
            declarePrintoutTables(appSchema());
            appSchema().add(TableDef(QStringLiteral("adresy"), QStringLiteral("qvrs"))
                                .c(QStringLiteral("ico"), 8, RefKind::Partner)
                                .c(QStringLiteral("adresa1"), 60)
                                .c(QStringLiteral("mail"), 60)
                                .c(QStringLiteral("pdfheslo"), 20));
        }
        appState().gs_firma = QStringLiteral("1");
        appState().zelvar.exists = true;
        appState().zelvar.p_jmenostanice = QStringLiteral("PC01");
        // The create calls return an error that is true on failure, so false means the files are
        // there.
        ASSERT_FALSE(createSystem());
        ASSERT_FALSE(createCompany(QStringLiteral("1")));
        installParametryStore();
    }
    void TearDown() override { settingsHooks() = saved; }
    ScopedFakes fakes;
    // Copied when the fixture is constructed, before SetUp installs the store, so it holds the
    // earlier hooks.
    SettingsHooks saved = settingsHooks();
};

TEST_F(CompanyTest, TiskParametrySavesTextsAndParameters) {
    {
        // The inner block destroys the window before the tables are read again, so the checks
        // cannot lean on its open state.
        TiskParametry w;
        ASSERT_TRUE(w.start({QStringLiteral("TiskParametry"), {}, OpenMode::Plain}));
        EXPECT_EQ(w.texty()->rowCount(), 0);
        w.texty()->insertRow(0);
        // Grid columns 0, 1 and 2 hold the key pattern, the subject and the mail text.
        w.texty()->setItem(0, 0,
                           new QTableWidgetItem(QStringLiteral("fakturace\\faktury tuzemské,pdf")));
        w.texty()->setItem(0, 1, new QTableWidgetItem(QStringLiteral("Faktura za služby")));
        w.texty()->setItem(0, 2, new QTableWidgetItem(QStringLiteral("Dobrý den")));
        w.upozorneni()->setChecked(true);
        w.datovaPriloha()->setCurrentText(QStringLiteral("ISDOC"));
        ASSERT_TRUE(w.ulozit()) << fakes.messages->texts().join('|').toStdString();
    }
    // A fresh DataSet has to read the table from the company file rather than from cursors of the
    // closed window.
    DataSet other;
    auto c = other.use(kTableTextyTisk);
    ASSERT_TRUE(c.ok());
    ASSERT_EQ(c.value()->count(), 1);
    c.value()->first();
    EXPECT_EQ(c.value()->text(QStringLiteral("predmet")), QStringLiteral("Faktura za služby"));
    // The default passed here, "FALSE", differs from the expected value, so a parameter that was
    // never stored fails the check. The same holds for ZADNA and ISDOC below. The switch is stored
    // as lower-case "true".
    EXPECT_EQ(parameter(QStringLiteral("TiskParametry"),
                        QStringLiteral("UpozorneniOpakovanyReport"), QStringLiteral("FALSE")),
              QStringLiteral("true"));
    EXPECT_EQ(parameter(QStringLiteral("TiskParametry"), QStringLiteral("DatovaPriloha"),
                        QStringLiteral("ZADNA")),
              QStringLiteral("ISDOC"));

    // Opened again it shows what was saved.
    TiskParametry again;
    ASSERT_TRUE(again.start({QStringLiteral("TiskParametry"), {}, OpenMode::Plain}));
    ASSERT_EQ(again.texty()->rowCount(), 1);
    EXPECT_TRUE(again.upozorneni()->isChecked());
    EXPECT_EQ(again.datovaPriloha()->currentText(), QStringLiteral("ISDOC"));
    // A row removed from the grid is deleted from the table at the save.
    again.texty()->removeRow(0);
    // Saving has to compare the grid with the table: the stored row no longer has a grid row and
    // must go, leaving a count of 0.
    ASSERT_TRUE(again.ulozit());
    DataSet third;
    auto after = third.use(kTableTextyTisk);
    ASSERT_TRUE(after.ok());
    EXPECT_EQ(after.value()->count(), 0);
}

TEST_F(CompanyTest, PartnerReadFromTheCompanyFileKeepsItsPassword) {
    {
        // The writer lives in its own block and commits, so the lookup below can only find the
        // partner through the company file.
        DataSet writer;
        auto a = writer.use(QStringLiteral("adresy"));
        ASSERT_TRUE(a.ok());
        ASSERT_FALSE(a.value()->appendRow(
            {{QStringLiteral("ico"), Value(QStringLiteral("12345678"))},
             {QStringLiteral("adresa1"), Value(QStringLiteral("Odběratel a.s."))},
             {QStringLiteral("mail"), Value(QStringLiteral("nakup@odberatel.cz"))},
             {QStringLiteral("pdfheslo"), Value(QStringLiteral("tajne"))}}));
        ASSERT_TRUE(a.value()->commit().ok());
    }
    DataSet caller;  // the partner table is not open in the calling window
    print::OutputRequest r;
    r.args = print::normalizeArgs({QStringLiteral("Faktura"),
                                   QStringLiteral("fakturace/faktury tuzemské"), QString(),
                                   QStringLiteral("12345678"), QStringLiteral("FAV1")});
    r.caller = &caller;
    // The caller has no adresy open, so findRecipient has to fall back to the company's table, and
    // the PDF password must come along with name and address.
    const Recipient got = findRecipient(r);
    EXPECT_EQ(got.name, QStringLiteral("Odběratel a.s."));
    EXPECT_EQ(got.address, QStringLiteral("nakup@odberatel.cz"));
    EXPECT_EQ(got.pdfPassword, QStringLiteral("tajne"));
    // An unknown partner number gives a recipient with an empty address instead of an error.
    r.args.p_ico = QStringLiteral("99999999");
    EXPECT_TRUE(findRecipient(r).address.isEmpty());
}

}  // namespace
}  // namespace zelvar::testing
