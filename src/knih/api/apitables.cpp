/*
 * Declares the API's tables in a schema the caller owns. `apimethods` is added unconditionally,
 * the two partner tables only if the schema doesn't have them yet, so a fuller declaration of
 * those must be made before this call to take effect.
 */
#include "knih/api/apitables.h"

namespace zelvar::knih::api {

void declareApiTables(Schema& schema) {
    // `guid` (the implicit row identifier) is the request's GUID the caller writes.
    schema.add(TableDef(kApiMethodsTable, QStringLiteral("qvrsys"))
                   .c(QStringLiteral("method"), 40)
                   .c(QStringLiteral("agenda"), 10)
                   .m(QStringLiteral("request"))
                   .m(QStringLiteral("response")));

    // Each partner table is tested separately, since one may be declared without the other. The
    // index on `ico_faktur` serves the search for delivery addresses, which are rows of this same
    // table pointing to the partner billed.
    if (!schema.find(QStringLiteral("adresy"))) {
        schema.add(TableDef(QStringLiteral("adresy"), QStringLiteral("qvrs"))
                       .c(QStringLiteral("ico"), 10, RefKind::Partner)
                       .c(QStringLiteral("dic"), 15)
                       .c(QStringLiteral("adresa1"), 50)
                       .c(QStringLiteral("adresa2"), 50)
                       .c(QStringLiteral("adresa3"), 30)
                       .c(QStringLiteral("adresa4"), 30)
                       .n(QStringLiteral("psc"), 5, 0)
                       .c(QStringLiteral("stat"), 30)
                       .m(QStringLiteral("mail"))
                       .m(QStringLiteral("telefon"))
                       .m(QStringLiteral("mobil"))
                       .c(QStringLiteral("ico_faktur"), 10)
                       .unique(QStringLiteral("ico"), {QStringLiteral("ico")},
                               QStringLiteral("Nelze uložit duplicitní IČ."))
                       .index(QStringLiteral("ico_faktur"), {QStringLiteral("ico_faktur")}));
    }
    // The index on `ico` is not unique here: a partner can have several contacts, and the API
    // picks one of them.
    if (!schema.find(QStringLiteral("adrkontakt"))) {
        schema.add(TableDef(QStringLiteral("adrkontakt"), QStringLiteral("qvrs"))
                       .c(QStringLiteral("ico"), 10, RefKind::Partner)
                       .c(QStringLiteral("prijmeni"), 20)
                       .c(QStringLiteral("jmeno"), 20)
                       .m(QStringLiteral("mail"))
                       .m(QStringLiteral("telefon"))
                       .c(QStringLiteral("ulice"), 30)
                       .n(QStringLiteral("psc"), 5, 0)
                       .c(QStringLiteral("obec"), 30)
                       .index(QStringLiteral("ico"), {QStringLiteral("ico")}));
    }
}

}  // namespace zelvar::knih::api
