#include "knih/access/accesstables.h"

#include "knih/core/cp1250.h"

namespace zelvar::knih {

void declareAccessTables(Schema& schema) {
    // `h` holds the Argon2id text of koduj (at most 127 characters); the user's stable key is
    // the row's `guid`, which the main window keeps for the logged-in user.
    TableDef pristupy(QStringLiteral("pristupy"), QStringLiteral("qvrs"));
    pristupy.c(QStringLiteral("j"), 30).c(QStringLiteral("h"), 128);
    for (int i = 0; i <= 4; ++i) pristupy.c(QStringLiteral("p%1").arg(i), 1);
    for (int i = 100; i <= 118; ++i) pristupy.c(QStringLiteral("p%1").arg(i), 1);
    pristupy.c(QStringLiteral("p113p"), 1)
        .c(QStringLiteral("p102d"), 10)
        .c(QStringLiteral("p103d"), 10)
        .c(QStringLiteral("p113d"), 10);
    // `apiklic` holds the koduj hash of the user's key for the automation API (empty: the
    // user cannot use the API).
    pristupy.c(QStringLiteral("apiklic"), 128);
    // The user list is ordered by name.
    pristupy.index(QStringLiteral("j"), {QStringLiteral("j")});
    schema.add(pristupy);

    schema.add(TableDef(QStringLiteral("akce"), QStringLiteral("qvrs"))
                   .d(QStringLiteral("datum"))
                   .c(QStringLiteral("cas"), 4)
                   .c(QStringLiteral("jmeno"), 30)
                   .c(QStringLiteral("popis"), 120)
                   .c(QStringLiteral("doklad"), 20)
                   .c(QStringLiteral("ico"), 12)
                   .c(QStringLiteral("os_cislo"), 10)
                   .c(QStringLiteral("adresa"), 100)
                   .n(QStringLiteral("cena"), 16, 2)
                   .index(QStringLiteral("doklad"), {QStringLiteral("doklad")})
                   .index(QStringLiteral("datum"), {QStringLiteral("datum")}));

    // `zaznam_id` is the id of a deleted record: the name `id` belongs to the row itself.
    schema.add(TableDef(QStringLiteral("zmeny"), QStringLiteral("qvrs"))
                   .c(QStringLiteral("tabulka"), 10)
                   .c(QStringLiteral("klic"), 40)
                   .t(QStringLiteral("datetime"))
                   .l(QStringLiteral("zruseno"))
                   .i(QStringLiteral("zaznam_id"))
                   .unique(QStringLiteral("tabklic"),
                           {QStringLiteral("tabulka"), QStringLiteral("klic")}, QString()));
}

QString levelOfCode(int code) {
    switch (code) {
        case rightcode::kPlny:
            return kLevelPlny;
        case rightcode::kBezmodifikace:
            return kLevelBezmodifikace;
        case rightcode::kBezopravy:
            return kLevelBezopravy;
        case rightcode::kBeztisku:
            return kLevelBeztisku;
        case rightcode::kJenzauctovani:
            return kLevelJenzauctovani;
        default:
            return kLevelZadny;
    }
}

int rightCode(const QString& stored) {
    if (stored.isEmpty()) return 0;
    const QByteArray b = toCp1250(stored.left(1));
    return b.isEmpty() ? 0 : static_cast<unsigned char>(b.at(0));
}

QString rightCharacter(int code) {
    if (code <= 0 || code > 255) return QString(QChar(u'\0'));
    return fromCp1250(QByteArray(1, static_cast<char>(code)));
}

}  // namespace zelvar::knih
