/*
 * Declares the change log table with an index over table name and record id, and separately
 * normalises an action word; the two functions share no state.
 */
#include "knih/views/sqlzmeny.h"

namespace zelvar::knih {

void declareSqlZmenyTable(Schema& schema) {
    schema.add(TableDef(QStringLiteral("sqlzmeny"), QStringLiteral("qvrs"))
                   .c(QStringLiteral("tabulka"), 20)
                   .i(QStringLiteral("id_veta"))
                   .c(QStringLiteral("akce"), 10)
                   .index(QStringLiteral("tabulka"),
                          {QStringLiteral("tabulka"), QStringLiteral("id_veta")}));
}

QString zapissqlzmeny(const QString& p_tabulka, const QString& p_akce) {
    Q_UNUSED(p_tabulka);
    // Trimming and capitals come before the comparisons, so " kopirovat " gives "PRIDAT" too.
    const QString akce = p_akce.trimmed().toUpper();
    if (akce.isEmpty()) return QStringLiteral("OPRAVIT");
    if (akce == QLatin1String("KOPIROVAT")) return QStringLiteral("PRIDAT");
    return akce;
}

}  // namespace zelvar::knih
