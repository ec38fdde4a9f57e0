// The company's Parametry rows in its real file: exact keys, update else insert, the
// Windows-1250 document kept byte for byte, and the window settings going through the store
// installed for the open company.
#include <gtest/gtest.h>

#include "../settings/fakewindow.h"
#include "fixture.h"
#include "knih/core/cp1250.h"
#include "knih/settings/hooks.h"
#include "knih/settings/windowsettings.h"

namespace zelvar::testing {
namespace {

// The tests save and load memos through CompanyParametryStore and then look at the table with SQL
// over a connection of their own, so only committed rows count. The document joins an ASCII header
// to bytes produced by toCp1250; its accented letters are not valid UTF-8, so a detour through
// UTF-8 text on the way to the file or back would change it. The last test installs a store into
// the global settings hooks, which the fixture therefore copies and puts back.
const QByteArray kDocument =
    R"(<?xml version="1.0" encoding="Windows-1250" standalone="yes"?><VFPData>)" +
    toCp1250(QStringLiteral("<c_faktury><nazev>Čížek & syn – Ústí</nazev></c_faktury>")) +
    "</VFPData>";

class ParametryStoreTest : public RecordsTest {
protected:
    // Runs after failed tests too, so a store installed by one test does not stay in the global
    // hooks for the next.
    void TearDown() override { settingsHooks() = saved; }
    // Copied while the fixture object is constructed, before a test body can replace the hooks.
    SettingsHooks saved = settingsHooks();
};

TEST_F(ParametryStoreTest, SavesOneRowPerExactKeyAndReadsItBackByteForByte) {
    CompanyParametryStore store(QStringLiteral("12"));
    // No row gives nullopt, which is a different answer from the empty memo saved below.
    EXPECT_EQ(store.load(QStringLiteral("PC01"), QStringLiteral("faktury")), std::nullopt);

    store.save(QStringLiteral("PC01"), QStringLiteral("faktury"), kDocument);
    // Same key as the save before, so this one must update: the first document is replaced and no
    // row is added.
    store.save(QStringLiteral("PC01"), QStringLiteral("faktury"), kDocument + "<!-- 2 -->");
    store.save(QString(), QStringLiteral("faktury"), "company");
    store.save(QStringLiteral("pc01"), QStringLiteral("faktury"), "lower");
    // The module only extends "faktury" by a letter, so a comparison by prefix would mix the two
    // rows up.
    store.save(QStringLiteral("PC01"), QStringLiteral("fakturyf"), QByteArray());

    const struct {
        const char* user;
        const char* modul;
        std::optional<QByteArray> memo;
    } cases[] = {
        {"PC01", "faktury", kDocument + "<!-- 2 -->"},
        {"", "faktury", QByteArray("company")},
        {"pc01", "faktury", QByteArray("lower")},
        {"PC01", "fakturyf", QByteArray()},
        {"PC01", "Faktury", std::nullopt},
        {"PC02", "faktury", std::nullopt},
    };
    // Another connection to the file reads what was committed.
    CompanyParametryStore other(QStringLiteral("12"));
    for (const auto& c : cases)
        EXPECT_EQ(other.load(QString::fromUtf8(c.user), QString::fromUtf8(c.modul)), c.memo)
            << c.user << "/" << c.modul;
    // Five saves leave four rows, because the second one updated the first.
    EXPECT_EQ(stored(QStringLiteral("SELECT COUNT(*) FROM parametry")).toInt(), 4);
    // 36 characters is a GUID as text with hyphens and without braces; rows inserted by the store
    // need one as well.
    EXPECT_EQ(
        stored(QStringLiteral("SELECT COUNT(*) FROM parametry WHERE length(guid) = 36")).toInt(),
        4);
}

TEST_F(ParametryStoreTest, ACompanyWithoutTheTableHasNoRowsAndRefusesToSave) {
    DataSet set;
    ASSERT_TRUE(set.work().exec(QStringLiteral("DROP TABLE parametry")));
    CompanyParametryStore store(QStringLiteral("12"));
    EXPECT_EQ(store.load(QStringLiteral("PC01"), QStringLiteral("faktury")), std::nullopt);
    // Loading may answer that there is nothing, but a save has to throw, or the caller would
    // believe the document was kept.
    EXPECT_THROW(store.save(QStringLiteral("PC01"), QStringLiteral("faktury"), kDocument),
                 ParametryStoreError);
    // The fixture creates only company 12, so here the company itself is absent, not just its
    // table.
    CompanyParametryStore missing(QStringLiteral("99"));
    EXPECT_EQ(missing.load(QStringLiteral("PC01"), QStringLiteral("faktury")), std::nullopt);
    EXPECT_THROW(missing.save(QStringLiteral("PC01"), QStringLiteral("faktury"), kDocument),
                 ParametryStoreError);
}

TEST_F(ParametryStoreTest, WindowSettingsGoThroughTheStoreOfTheOpenCompany) {
    appState().zelvar.exists = true;
    appState().zelvar.p_jmenostanice = QStringLiteral("PC01");
    const auto installed = installParametryStore();
    EXPECT_EQ(settingsHooks().parametry, installed);

    FakeContainer window(QStringLiteral("Faktury"));
    window.add(QStringLiteral("TxtNazev"), ControlClass::txtbox, Value{QStringLiteral("Čížek")});
    window.add(QStringLiteral("ChbTisk"), ControlClass::chbox, Value{true});
    WindowSettings(QStringLiteral("Faktury"), &window, nullptr)
        .saverestorevariablesxml(QStringLiteral("SAVE_FORM"));
    // The window is called "Faktury" but the row has "faktury": keys are compared exactly, so
    // saving and restoring must agree on the lower-case form.
    EXPECT_EQ(stored(QStringLiteral("SELECT username || '/' || modul FROM parametry")).toString(),
              "PC01/faktury");

    // The second window starts with an empty text and false, so the values checked below can only
    // come from the stored row.
    FakeContainer again(QStringLiteral("Faktury"));
    again.add(QStringLiteral("TxtNazev"), ControlClass::txtbox, Value{QString()});
    again.add(QStringLiteral("ChbTisk"), ControlClass::chbox, Value{false});
    EXPECT_EQ(WindowSettings(QStringLiteral("Faktury"), &again, nullptr)
                  .saverestorevariablesxml(QStringLiteral("RESTORE_FORM")),
              Value{true});
    EXPECT_EQ(again.control(QStringLiteral("TxtNazev")).value(), Value{QStringLiteral("Čížek")});
    EXPECT_EQ(again.control(QStringLiteral("ChbTisk")).value(), Value{true});
}

}  // namespace
}  // namespace zelvar::testing
