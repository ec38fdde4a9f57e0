/*
 * Declares the columns and indexes of the two company tables and turns a stored accounting code
 * into the text of the list. The column names have to match the literals that companyRowAt() and
 * the company editor use for reading and writing.
 */
#include "admin/companies/companytables.h"

namespace zelvar::admin {

// The 30 characters of `nazev` are also the length to which prevodName() cuts a generated name, so
// the two change together.
void declareCompanyTables(knih::Schema& schema) {
    using knih::TableDef;
    // `guid` is the implicit row identifier of every table.
    schema.add(TableDef(QStringLiteral("firmy"), QStringLiteral("qvrsys"))
                   .i(QStringLiteral("cislo"))
                   .c(QStringLiteral("nazev"), 30)
                   .c(QStringLiteral("typuc"), 1)
                   .l(QStringLiteral("zalohovat"))
                   .d(QStringLiteral("dat_zalohy"))
                   .l(QStringLiteral("aktualizace"))
                   .n(QStringLiteral("obdobi"), 4, 0)
                   .l(QStringLiteral("lblupdate"))
                   .c(QStringLiteral("subjekt_guid"), 36)
                   .index(QStringLiteral("cislo"), {QStringLiteral("cislo")})
                   .index(QStringLiteral("nazev"), {QStringLiteral("nazev")})
                   .index(QStringLiteral("typuc"), {QStringLiteral("typuc")}));

    schema.add(TableDef(QStringLiteral("zarizeni"), QStringLiteral("qvrsys"))
                   .c(QStringLiteral("typ"), 20)
                   .c(QStringLiteral("nazev"), 50)
                   .c(QStringLiteral("subjekt_guid"), 36)
                   .index(QStringLiteral("subjekt"), {QStringLiteral("subjekt_guid")}));
}

// Trims and ignores case, so "p " gives the double-entry text; "N" and unknown codes fall through
// to the last return.
QString typucText(const QString& typuc) {
    const QString t = typuc.trimmed().toUpper();
    if (t == kTypucDanova) return QStringLiteral("Daňová evid.");
    if (t == kTypucPodvojne) return QStringLiteral("Podvojné úč.");
    return QStringLiteral("Žádné");
}

}  // namespace zelvar::admin
