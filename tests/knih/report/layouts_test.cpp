// The layouts shipped in sestavy/: every one loads and binds, and the company list prints the
// register's rows as the list window shows them.
#include <gtest/gtest.h>

#include <QDirIterator>

#include "fakes.h"
#include "helpers.h"
#include "knih/data/dataset.h"

namespace zelvar::testing {
namespace {

// The build has to define ZELVAR_SOURCE_DIR as a string literal, since it is joined to "/sestavy"
// at compile time. The tests thus read the layouts of the source tree, whatever the working
// directory.
const QString kTree = QStringLiteral(ZELVAR_SOURCE_DIR "/sestavy");

// Covers each .json file below the folder at any depth, so a new layout is tested as soon as it is
// there. EXPECT lets one run name all the files that fail.
TEST(ShippedLayouts, EveryLayoutFileLoads) {
    int count = 0;
    QDirIterator it(kTree, {QStringLiteral("*.json")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        auto l = loadLayout(path);
        EXPECT_TRUE(l.ok()) << path.toStdString() << ": " << l.error().message.toStdString();
        ++count;
    }
    // A missing or wrong folder gives the iterator nothing, and the loop would pass without a
    // single check; the floor turns that into a failure.
    EXPECT_GE(count, 2);
    EXPECT_TRUE(findLayout(kTree + QStringLiteral("/system"), QStringLiteral("protokol"),
                           LayoutKind::Report));
}

TEST(ShippedLayouts, CompanyListPrintsTheRegisterRows) {
    ScopedFakes fakes;
    // Declared before the cursor and the row source, so it is destroyed after them.
    DataSet set;
    auto c = set.createCursor(TableDef(QStringLiteral("c_seznam"), QString())
                                  .n(QStringLiteral("cislo"), 5, 0)
                                  .c(QStringLiteral("nazev"), 30)
                                  .c(QStringLiteral("typuc"), 1)
                                  .l(QStringLiteral("zalohovat"))
                                  .d(QStringLiteral("dat_zalohy"))
                                  .l(QStringLiteral("aktualizace"))
                                  .n(QStringLiteral("obdobi"), 4, 0));
    ASSERT_TRUE(c.ok());
    struct Row {
        int cislo;
        const char* nazev;
        const char* typuc;
        bool zalohovat;
        Date dat_zalohy;
        bool aktualizace;
        int obdobi;
    };
    // The rows cover three typuc codes, an empty date and a zero obdobi. Empty values print no
    // text at all: the first row yields seven texts, the second, without date and obdobi, five,
    // and the third, without a date, six.
    const Row rows[] = {
        {1, "Zemědělská Agrofirma", "P", true, Date(2024, 1, 31), false, 2024},
        {2, "Novák Jiří", "J", false, Date(), true, 0},
        {12345, "Spolek přátel", "N", false, Date(), false, 2023},
    };
    // A result that tests true stands for a failed append and ends the test. The keys have to
    // match the column names given to createCursor.
    for (const Row& r : rows)
        ASSERT_FALSE(c.value()->appendRow({{QStringLiteral("cislo"), Decimal(r.cislo)},
                                           {QStringLiteral("nazev"), QString::fromUtf8(r.nazev)},
                                           {QStringLiteral("typuc"), QString::fromUtf8(r.typuc)},
                                           {QStringLiteral("zalohovat"), r.zalohovat},
                                           {QStringLiteral("dat_zalohy"), r.dat_zalohy},
                                           {QStringLiteral("aktualizace"), r.aktualizace},
                                           {QStringLiteral("obdobi"), Decimal(r.obdobi)}}));
    const auto file = findLayout(kTree + QStringLiteral("/seznamy"),
                                 QStringLiteral("seznam účtovaných firem"), LayoutKind::Report);
    ASSERT_TRUE(file);
    CursorRows source(*c.value());
    auto d = renderLayoutFile(file->path, source, {});
    ASSERT_TRUE(d.ok()) << d.error().message.toStdString();
    // ASSERT, because pageText(0) below has to hold the whole document: with a second page some
    // texts would be missing from it and the footer's count would differ.
    ASSERT_EQ(d->pageCount(), 1);
    EXPECT_EQ(d->title, QStringLiteral("Seznam účtovaných firem"));
    // The order is title, seven headings, the rows as appended, the count and the page footer. The
    // day printed in the footer comes from neither the rows nor the context, which is empty.
    EXPECT_EQ(d->pageText(0), (QStringList{"Seznam účtovaných firem",
                                           "Číslo",
                                           "Název",
                                           "Účetnictví",
                                           "Období",
                                           "Dat.zálohy",
                                           "Zál.",
                                           "Akt.",
                                           "1",
                                           "Zemědělská Agrofirma",
                                           "Podvojné úč.",
                                           "2024",
                                           "31.01.2024",
                                           "Ano",
                                           "Ne",
                                           "2",
                                           "Novák Jiří",
                                           "Daňová evid.",
                                           "Ne",
                                           "Ano",
                                           "12345",
                                           "Spolek přátel",
                                           "Žádné",
                                           "2023",
                                           "Ne",
                                           "Ne",
                                           "Počet firem: 3",
                                           "Vytištěno 15.01.2024",
                                           "Strana 1 z 1"}));
}

}  // namespace
}  // namespace zelvar::testing
