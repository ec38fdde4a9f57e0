/*
 * Tests the filter that turns free text into a file name by dropping unwanted characters without
 * replacing them.
 */
#include "knih/core/text.h"

#include <gtest/gtest.h>

#include "printers.h"

namespace zelvar::knih {
namespace {

TEST(Validfilename, KeepsCzechLettersDigitsAndSafePunctuation) {
    struct Case {
        const char* name;
        const char* expected;
    };
    // Spaces next to dropped characters stay, so "100 € (" leaves two in a row. Letters outside
    // the Czech alphabet vanish, while dots survive even when the path separators go.
    const Case cases[] = {
        {"Faktury/2024: přehled", "Faktury2024 přehled"},
        {"ŽLUŤOUČKÝ kůň_01-2.pdf", "ŽLUŤOUČKÝ kůň_01-2.pdf"},
        {"áčďéěíňóřšťúůýž ÁČĎÉĚÍŇÓŘŠŤÚŮÝŽ", "áčďéěíňóřšťúůýž ÁČĎÉĚÍŇÓŘŠŤÚŮÝŽ"},
        {"a\\b*c?d\"e<f>g|h:i", "abcdefghi"},
        {"..\\..\\Windows/system32", "....Windowssystem32"},
        {"Müller Łódź ľ ô ä", "Mller ód   "},
        {"tab\there\nnew", "tabherenew"},
        {"c\u030Cesky", "česky"},  // decomposed č
        {"Cena 100 € (2024)", "Cena 100  2024"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(validfilename(QString::fromUtf8(c.name)), QString::fromUtf8(c.expected));
    }
}

}  // namespace
}  // namespace zelvar::knih
