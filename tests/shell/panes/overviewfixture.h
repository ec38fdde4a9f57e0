// Minimal tables with the columns the overview reads, declared only by its tests (the areas
// that own them declare the real ones).
#pragma once

#include "knih/data/schema.h"

namespace zelvar::shell::panes {

// Adds the tables to the application schema shared by the whole test program, so they stay
// declared for later tests as well. The columns must keep the names and widths the overview relies
// on.
inline void declareFixtureTables() {
    using knih::TableDef;
    // Several tests may call this in one process, and the flag turns each later call into a no-op.
    // As the function is inline, all source files that include the header share this one flag.
    static bool done = false;
    if (done) return;
    done = true;
    knih::Schema& s = knih::appSchema();
    // One definition serves both tables, so a column changed here changes in both. Amounts have
    // the same size, 14 with 2 decimals, throughout this header.
    for (const char* name : {"fakvyst", "fakprij"})
        s.add(TableDef(QString::fromLatin1(name), QStringLiteral("qvrj"))
                  .c(QStringLiteral("doklad"), 10)
                  .c(QStringLiteral("druh"), 1)
                  .d(QStringLiteral("dat_vyst"))
                  .d(QStringLiteral("dat_splat"))
                  .n(QStringLiteral("celkem"), 14, 2)
                  .n(QStringLiteral("uhrazeno"), 14, 2)
                  .n(QStringLiteral("zaloha"), 14, 2)
                  .index(QStringLiteral("doklad"), {QStringLiteral("doklad")}));
    // Both tables are indexed by symbol, which has the same width, 10, as doklad in the two tables
    // above.
    for (const char* name : {"fakvuhra", "fakpuhra"})
        s.add(TableDef(QString::fromLatin1(name), QStringLiteral("qvrj"))
                  .c(QStringLiteral("symbol"), 10)
                  .n(QStringLiteral("cena"), 14, 2)
                  .d(QStringLiteral("dat_uhrady"))
                  .index(QStringLiteral("symbol"), {QStringLiteral("symbol")}));
    // These two carry a cislo of size 3 without decimals, the same size as the banka and pokladna
    // columns of the tables that follow. They have no index.
    for (const char* name : {"sezbank", "sezpokl"})
        s.add(TableDef(QString::fromLatin1(name), QStringLiteral("qvrpu"))
                  .n(QStringLiteral("cislo"), 3, 0)
                  .c(QStringLiteral("nazev"), 30)
                  .c(QStringLiteral("mena"), 3)
                  .n(QStringLiteral("pocatstav"), 14, 2)
                  .n(QStringLiteral("pocatstavz"), 14, 2));
    s.add(TableDef(QStringLiteral("banka"), QStringLiteral("qvrpu"))
              .n(QStringLiteral("banka"), 3, 0)
              .n(QStringLiteral("celkem"), 14, 2)
              .n(QStringLiteral("menacelkem"), 14, 2)
              .index(QStringLiteral("banka"), {QStringLiteral("banka")}));
    // Same shape as banka except for the additional druh column.
    s.add(TableDef(QStringLiteral("pokladna"), QStringLiteral("qvrpu"))
              .n(QStringLiteral("pokladna"), 3, 0)
              .c(QStringLiteral("druh"), 1)
              .n(QStringLiteral("celkem"), 14, 2)
              .n(QStringLiteral("menacelkem"), 14, 2)
              .index(QStringLiteral("pokladna"), {QStringLiteral("pokladna")}));
    // Indexed by dat_zapisu, like pendenik below, which has a single kod where this table has the
    // pair mucet and ducet.
    s.add(TableDef(QStringLiteral("ucdenik"), QStringLiteral("qvrpu"))
              .c(QStringLiteral("mucet"), 6)
              .c(QStringLiteral("ducet"), 6)
              .n(QStringLiteral("cena"), 14, 2)
              .d(QStringLiteral("dat_zapisu"))
              .index(QStringLiteral("dat_zapisu"), {QStringLiteral("dat_zapisu")}));
    s.add(TableDef(QStringLiteral("pendenik"), QStringLiteral("qvrju"))
              .c(QStringLiteral("kod"), 3)
              .n(QStringLiteral("cena"), 14, 2)
              .d(QStringLiteral("dat_zapisu"))
              .index(QStringLiteral("dat_zapisu"), {QStringLiteral("dat_zapisu")}));
    // Declared without an index, unlike dankalendar, which has one on datum.
    s.add(TableDef(QStringLiteral("ukoly"), QStringLiteral("qvrs"))
              .c(QStringLiteral("v"), 36)
              .c(QStringLiteral("k"), 36)
              .c(QStringLiteral("stav"), 1)
              .d(QStringLiteral("zahajeni"))
              .c(QStringLiteral("predmet"), 100)
              .m(QStringLiteral("poznamka")));
    s.add(TableDef(QStringLiteral("dankalendar"), QStringLiteral("qvrsys"))
              .d(QStringLiteral("datum"))
              .c(QStringLiteral("nazev"), 60)
              .m(QStringLiteral("popis"))
              .index(QStringLiteral("datum"), {QStringLiteral("datum")}));
}

}  // namespace zelvar::shell::panes
