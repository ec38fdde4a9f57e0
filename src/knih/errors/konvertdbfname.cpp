/*
 * Cuts a table name or file path down to its lower-case stem and looks that stem up in one fixed
 * hash, which holds the names in the form the notices insert into their text.
 */
#include "knih/errors/konvertdbfname.h"

#include <QHash>
#include <algorithm>

namespace zelvar::knih {

namespace {

// Built on the first call and shared by later ones. The keys must be lower case, because the stem
// is lowered before the lookup; a key with a capital letter would not be found.
const QHash<QString, QString>& displayNames() {
    static const QHash<QString, QString> names{
        {QStringLiteral("fakvyst"), QStringLiteral("vystavené faktury")},
        {QStringLiteral("fvpoloz"), QStringLiteral("položky vystavených faktur")},
        {QStringLiteral("fakprij"), QStringLiteral("přijaté faktury")},
        {QStringLiteral("fppoloz"), QStringLiteral("položky přijatých faktur")},
        {QStringLiteral("objvyst"), QStringLiteral("vystavené objednávky")},
        {QStringLiteral("ovpoloz"), QStringLiteral("položky vystavených objednávek")},
        {QStringLiteral("objprij"), QStringLiteral("přijaté objednávky")},
        {QStringLiteral("oppoloz"), QStringLiteral("položky přijatých objednávek")},
        {QStringLiteral("skldokla"), QStringLiteral("skladové doklady")},
        {QStringLiteral("sklpohyb"), QStringLiteral("položky skladových dokladů")},
        {QStringLiteral("sklkarty"), QStringLiteral("položky skladových karet")},
        {QStringLiteral("pokladna"), QStringLiteral("pokladní doklady")},
        {QStringLiteral("interni"), QStringLiteral("interní doklady")},
        {QStringLiteral("banka"), QStringLiteral("bankovní doklady")},
        {QStringLiteral("bankpoloz"), QStringLiteral("položky bankovních dokladů")},
        {QStringLiteral("ucdenik"), QStringLiteral("položky účetního deníku")},
        {QStringLiteral("pendenik"), QStringLiteral("položky peněžního deníku")},
        {QStringLiteral("personal"), QStringLiteral("personalistiku")},
        {QStringLiteral("mzdy1"), QStringLiteral("položky základní mzdy")},
        {QStringLiteral("mzdy2"), QStringLiteral("ostatní mzdové položky")},
    };
    return names;
}

}  // namespace

QString KonvertDbfName(const QString& table) {
    // Both separators: names come from Windows paths as well as from our own.
    QString stem = table.trimmed();
    // A missing separator gives -1, so the larger index is the rightmost separator of either kind:
    // "a\b/c.dbf" has them at 1 and 3, and the stem starts at 4.
    const qsizetype slash =
        std::max(stem.lastIndexOf(QLatin1Char('\\')), stem.lastIndexOf(QLatin1Char('/')));
    if (slash >= 0) stem = stem.mid(slash + 1);
    // The folder is cut off first, so that a dot in it is not taken for the extension:
    // "data.old\banka" gives "banka".
    const qsizetype dot = stem.lastIndexOf(QLatin1Char('.'));
    // A dot in first place is kept, since cutting there would leave an empty stem.
    if (dot > 0) stem = stem.left(dot);
    stem = stem.toLower();
    return displayNames().value(stem, stem);
}

}  // namespace zelvar::knih
