// The news prompt's dates and intervals over its settings file, and the About dialog's texts.
#include "shell/panes/qvaktuality.h"

#include <gtest/gtest.h>

#include "fakes.h"

namespace zelvar::shell::panes {
namespace {

// With no settings file yet, newsPromptDue fills the state it gets by reference and asks through
// store for it to be saved: 15 January 2024 becomes 15 April with interval 2. The state is then
// read back, so the round trip through the file is covered too.
TEST(NewsPrompt, FirstRunStoresThreeMonthsAheadAndDoesNotShow) {
    testing::ScopedFakes fakes;
    const QString path = aktualityPath();
    EXPECT_TRUE(path.startsWith(fakes.path(QStringLiteral("Data/ZobrAktuality"))));
    NewsState s = readNewsState(path);
    bool store = false;
    int probes = 0;
    // The probe counts its calls and answers true, so the false result comes from the state alone
    // and the site is not asked.
    EXPECT_FALSE(newsPromptDue(
        s, QDate(2024, 1, 15), [&] { return ++probes, true; }, store));
    EXPECT_TRUE(store);
    writeNewsState(path, s);
    const NewsState back = readNewsState(path);
    EXPECT_EQ(back.p_datumzobraz, QDate(2024, 4, 15));
    EXPECT_EQ(back.p_interval, 2);
    EXPECT_EQ(probes, 0);
}

TEST(NewsPrompt, ShowsOnlyWhenTheDateIsReachedAndTheSiteAnswers) {
    const QDate today(2024, 4, 15);
    const struct {
        QDate date;
        bool connected, shown;
    } cases[] = {{QDate(2024, 4, 16), true, false},
                 {QDate(2024, 4, 15), false, false},
                 {QDate(2024, 4, 15), true, true},
                 {QDate(2024, 1, 1), true, true}};
    for (const auto& c : cases) {
        NewsState s{c.date, 3};
        // Starts as true so that the check below proves newsPromptDue clears it when a date is
        // already set.
        bool store = true;
        EXPECT_EQ(newsPromptDue(
                      s, today, [&] { return c.connected; }, store),
                  c.shown);
        EXPECT_FALSE(store);
        EXPECT_EQ(s.p_datumzobraz, c.date);
        EXPECT_EQ(s.p_interval, 3);
    }
}

// Month steps stop at the month's last day: entry 4 moves 31 January to 29 February in 2024 and to
// 28 February in 2023, entry 5 moves two months. Entry 3 adds 14 days; entry 1 ends with the
// interval already stored, here 2, and the same date as entry 4.
TEST(NewsPrompt, EntriesSetTheNextDate) {
    const NewsState before{QDate(2024, 1, 1), 2};
    const struct {
        int entry;
        QDate today, next;
        int interval;
    } cases[] = {{3, QDate(2024, 1, 31), QDate(2024, 2, 14), 1},
                 {4, QDate(2024, 1, 31), QDate(2024, 2, 29), 2},
                 {4, QDate(2023, 1, 31), QDate(2023, 2, 28), 2},
                 {5, QDate(2024, 12, 31), QDate(2025, 2, 28), 3},
                 {1, QDate(2024, 1, 31), QDate(2024, 2, 29), 2}};
    for (const auto& c : cases) {
        const NewsChoice ch = newsChoose(c.entry, before, c.today);
        EXPECT_EQ(ch.state.p_datumzobraz, c.next) << c.entry;
        EXPECT_EQ(ch.state.p_interval, c.interval) << c.entry;
        EXPECT_TRUE(ch.store);
        EXPECT_EQ(newsUrl(ch.p_wwwadresa), QStringLiteral("https://www.morvane.cz/aktuality/plna"));
    }
    // Entry 2 leaves the stored date as it was, so a prompt that was due remains due.
    const NewsChoice later = newsChoose(2, before, QDate(2024, 1, 31));
    EXPECT_TRUE(later.p_wwwadresa.isEmpty());
    EXPECT_FALSE(later.store);
    EXPECT_EQ(later.state.p_datumzobraz, before.p_datumzobraz);
    EXPECT_EQ(newsUrl(QStringLiteral("http://www.morvane.cz/x")),
              QStringLiteral("https://www.morvane.cz/x"));
    EXPECT_TRUE(newsUrl(QString()).isEmpty());
    EXPECT_EQ(aktualityEntries().size(), 5);
}

// Day and month only; the year is not printed.
TEST(About, VersionTexts) {
    EXPECT_EQ(aboutDateText(QDate(2024, 4, 17)), QStringLiteral("ze dne: 17.04."));
    EXPECT_EQ(aboutVersionText(QStringLiteral("2024.04")), QStringLiteral("Verze číslo: 2024.04"));
}

}  // namespace
}  // namespace zelvar::shell::panes
