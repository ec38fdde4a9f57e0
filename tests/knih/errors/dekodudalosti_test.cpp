/*
 * Checks what knih::dekod_udalosti shows the user for an error number, its message and an optional
 * alias. ScopedFakes collects the output in fakes.messages, as boxes or as notices, and the tests
 * read it back from there. Number 109 yields a box and no notice, while the numbers in the table
 * yield one timed notice or nothing at all.
 */
#include "knih/errors/dekodudalosti.h"

#include <gtest/gtest.h>

#include "fakes.h"

namespace zelvar::testing {
namespace {

TEST(DekodUdalosti, LockedRecordIsAMessageBox) {
    ScopedFakes fakes;
    // For 109 the box text is fixed, so the message passed here does not reappear in it.
    knih::dekod_udalosti(109, QStringLiteral("Record is in use by another user"));
    ASSERT_EQ(fakes.messages->boxes.size(), 1u);
    const MessageRequest& r = fakes.messages->boxes[0].request;
    EXPECT_EQ(r.text, QStringLiteral("Věta je uzamčena jiným uživatelem"));
    EXPECT_EQ(r.title, QStringLiteral(" Upozornění"));
    EXPECT_EQ(r.icon, MessageIcon::Information);
    EXPECT_TRUE(fakes.messages->notices.empty());
}

TEST(DekodUdalosti, NoticesByNumber) {
    struct Case {
        int errnum;
        const char* message;
        const char* notice;  // nullptr: nothing shown
        int seconds;
    };
    // The two 1705 rows differ only in the message: when it is empty, the quotes around it are
    // dropped too.
    const Case cases[] = {
        {1585, "changed", "Záznam používá jiný uživatel - Počkejte na uvolnění záznamu", 3},
        {1884, "duplicate", "Záznam s tímto číslem již existuje - opravte identifikaci záznamu", 2},
        {3, "File is in use", "Hlášení systému č.: 3 pokladna   File is in use", 5},
        {1961, "exists", nullptr, 0},
        {1705, "File access denied", "Hlášení systému číslo 1705\"File access denied\"", 5},
        {1705, "", "Hlášení systému číslo 1705", 5},
    };
    for (const Case& c : cases) {
        // Built anew per case, so notices of an earlier case cannot upset the count of one
        // expected below.
        ScopedFakes fakes;
        knih::dekod_udalosti(c.errnum, QString::fromUtf8(c.message), QStringLiteral("pokladna"));
        EXPECT_TRUE(fakes.messages->boxes.empty());
        if (!c.notice) {
            EXPECT_TRUE(fakes.messages->notices.empty()) << c.errnum;
            continue;
        }
        ASSERT_EQ(fakes.messages->notices.size(), 1u) << c.errnum;
        EXPECT_EQ(fakes.messages->notices[0].text, QString::fromUtf8(c.notice));
        EXPECT_EQ(fakes.messages->notices[0].wait, NoticeWait::Timed);
        EXPECT_EQ(fakes.messages->notices[0].seconds, c.seconds);
    }
}

}  // namespace
}  // namespace zelvar::testing
