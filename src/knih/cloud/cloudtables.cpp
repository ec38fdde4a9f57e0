/*
 * Registers in the given schema the table of documents fetched by the cloud links and, where no
 * earlier declaration provides it, the table that ties files to records.
 */
#include "knih/cloud/cloudtables.h"

namespace zelvar::knih {

void declareCloudTables(Schema& schema) {
    // `guid` (implicit) is the row's own GUID that an invoice made from it keeps.
    schema.add(TableDef(kTableImportDok, QStringLiteral("qvrs"))
                   .c(QStringLiteral("doklad_id"), 36)
                   .c(QStringLiteral("api"), 10)
                   .d(QStringLiteral("datum"))
                   .c(QStringLiteral("firma"), 100)
                   .c(QStringLiteral("doklad"), 30)
                   .n(QStringLiteral("celkem"), 14, 2)
                   .c(QStringLiteral("evidence"), 2)
                   .m(QStringLiteral("data"))
                   .c(QStringLiteral("stav"), 10)
                   .m(QStringLiteral("poznamka"))
                   .c(QStringLiteral("soubor"), 254)
                   .index(QStringLiteral("doklad_id"), {QStringLiteral("doklad_id")})
                   .index(QStringLiteral("datum"), {QStringLiteral("datum")}));
    // The lookup comes before the add so that a declaration already in the schema stays as it is.
    // This works only when that other declaration has run before this function. The index runs
    // over tabulka first and klic second, so it also serves a search by tabulka alone.
    if (!schema.find(kTableDokumenty)) {
        schema.add(TableDef(kTableDokumenty, QStringLiteral("qvrs"))
                       .c(QStringLiteral("tabulka"), 20)
                       .c(QStringLiteral("klic"), 30)
                       .n(QStringLiteral("radek"), 5, 0)
                       .c(QStringLiteral("popis"), 100)
                       .m(QStringLiteral("cesta"))
                       .index(QStringLiteral("tabulka"),
                              {QStringLiteral("tabulka"), QStringLiteral("klic")}));
    }
}

}  // namespace zelvar::knih
