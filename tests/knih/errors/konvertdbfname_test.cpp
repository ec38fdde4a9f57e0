/*
 * Runs KonvertDbfName over a table of cases: a path is cut to its file stem, whatever the folder,
 * slash direction, letter case or extension, and the stem is looked up as a Czech display name or
 * comes back in lower case.
 */
#include "knih/errors/konvertdbfname.h"

#include <gtest/gtest.h>

namespace zelvar::knih {
namespace {

TEST(KonvertDbfName, DisplayNameOrLowerCaseStem) {
    struct Case {
        const char* table;
        const char* name;
    };
    const Case cases[] = {
        {"C:\\ZELVAR\\DATA\\12\\FAKVYST.DBF", "vystavené faktury"},
        {"data/1/fakvyst", "vystavené faktury"},
        {"BankPoloz", "položky bankovních dokladů"},
        {"mzdy2.dbf", "ostatní mzdové položky"},
        {"personal", "personalistiku"},
        {"D:\\Data\\1\\Adresy.DBF", "adresy"},
        // Exact look-up: a longer name is not its prefix's table.
        {"fakvystx", "fakvystx"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KonvertDbfName(QString::fromUtf8(c.table)), QString::fromUtf8(c.name)) << c.table;
    }
}

}  // namespace
}  // namespace zelvar::knih
