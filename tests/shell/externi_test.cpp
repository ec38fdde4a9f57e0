/*
 * Drives the entry points that open windows for outside callers, with a recording host in place of
 * real windows. The fixture installs the host before each test and takes it away afterwards. A
 * call passes through the entry point to the host, which stores the name and arguments or refuses,
 * and the tests then read the host's records and the faked message boxes.
 */
#include "shell/externi.h"

#include <gtest/gtest.h>

#include "fakes.h"
#include "shell/windowhost.h"

namespace zelvar::testing {
namespace {

class RecordingHost : public shell::WindowHost {
public:
    struct Opened {
        QString name;
        QVariantList arguments;
    };
    std::vector<Opened> opened;
    bool refuse = false;
    shell::OpenResult openWindow(const QString& name, const QVariantList& arguments) override {
        // A refusal returns before anything is recorded, so the list of opened windows stays
        // empty. The text given here comes back in the message box of the "sklad" case.
        if (refuse) return {false, {}, QStringLiteral("okno %1 není k dispozici").arg(name)};
        opened.push_back({name, arguments});
        // The middle value is the window's result, which SeznamParam is expected to hand back to
        // its caller.
        return {true, QStringLiteral("vybráno"), {}};
    }
    bool bringToFront(const QString&) override { return false; }
};

class Entries : public ::testing::Test {
protected:
    ScopedFakes fakes;
    // Shared, because the fixture still reads the records while the shell has the host installed.
    std::shared_ptr<RecordingHost> host = std::make_shared<RecordingHost>();
    void SetUp() override { shell::setWindowHost(host); }
    void TearDown() override { shell::setWindowHost(nullptr); }
};

TEST_F(Entries, FormZExterniPassesAsManyArgumentsAsGiven) {
    shell::FormZExterni("faktury");
    shell::FormZExterni("faktury", QVariant("SELECT"), QVariant(5));
    // Stops the test here on a wrong count, since the next lines index both records.
    ASSERT_EQ(host->opened.size(), 2u);
    EXPECT_TRUE(host->opened[0].arguments.isEmpty());
    // The types survive as well: a text and a number, with no empty values added for parameters
    // that were left out.
    EXPECT_EQ(host->opened[1].arguments, (QVariantList{"SELECT", 5}));
}

TEST_F(Entries, ExterniCommandLineOpensAWindowOrReportsTheCommand) {
    struct Case {
        QString command;
        bool refuse;
        QStringList opened;  // name and arguments
        QString box;         // empty: no message
    };
    // The keywords match in either case. The list after "with" is split at the comma and loses its
    // quotes, so "SELECT", 12 gives two arguments. A name such as ../x makes the whole line an
    // unknown command, and the host is not asked.
    const Case cases[] = {
        {"DO FORM adresy", false, {"adresy"}, {}},
        {"do form faktury with \"SELECT\", 12", false, {"faktury", "SELECT", "12"}, {}},
        {"rm -rf /", false, {}, "Modul se nepodařilo spustit.\n(neznámý příkaz: rm -rf /)"},
        {"DO FORM ../x", false, {}, "Modul se nepodařilo spustit.\n(neznámý příkaz: DO FORM ../x)"},
        {"DO FORM sklad", true, {}, "Modul se nepodařilo spustit.\n(okno sklad není k dispozici)"},
    };
    for (const Case& c : cases) {
        // Host and message fake live through the whole loop, so the records of the previous row
        // have to be emptied first.
        host->opened.clear();
        host->refuse = c.refuse;
        fakes.messages->boxes.clear();
        shell::ExterniCommandLine(c.command);
        QStringList opened;
        for (const auto& o : host->opened) {
            opened << o.name;
            // Compared as text, so the row does not fix whether 12 arrives as a number or as a
            // string.
            for (const QVariant& a : o.arguments) opened << a.toString();
        }
        EXPECT_EQ(opened, c.opened) << c.command.toStdString();
        if (c.box.isEmpty()) {
            EXPECT_TRUE(fakes.messages->boxes.empty()) << c.command.toStdString();
        } else {
            ASSERT_EQ(fakes.messages->boxes.size(), 1u) << c.command.toStdString();
            EXPECT_EQ(fakes.messages->boxes[0].request.text, c.box);
            EXPECT_EQ(fakes.messages->boxes[0].request.title, " Upozornění");
            EXPECT_EQ(fakes.messages->boxes[0].request.icon, MessageIcon::Information);
        }
    }
}

TEST_F(Entries, SeznamParamReturnsWhatThePickListReturns) {
    EXPECT_EQ(shell::SeznamParam("KOD", "kod,nazev").toString(), "vybráno");
    ASSERT_EQ(host->opened.size(), 1u);
    EXPECT_EQ(host->opened[0].name, "SeznamParam");
    EXPECT_EQ(host->opened[0].arguments, (QVariantList{"KOD", "kod,nazev"}));
}

}  // namespace
}  // namespace zelvar::testing
