/*
 * Builds the SQL text the engines have in common and turns untyped results and numbers into
 * program values. The statement builders take identifiers and collations from the virtual `quote`
 * and `collate`, so an engine overrides a whole builder only where its syntax differs. Nothing
 * here runs a statement or keeps state: the caller binds one value per marker, in column order.
 * `fitNumeric` stands outside the class and checks a number against its column.
 */
#include "knih/data/dialect.h"

#include <limits>

namespace zelvar::knih {

QString Dialect::orderBy(const TableDef& table, const IndexDef& index, bool descending) const {
    QStringList parts;
    // Two reversals cancel out: a descending tag read with `descending` set comes out ascending.
    const bool desc = descending != index.descending;
    for (const auto& name : index.columns) {
        QString part = quote(name);
        const ColumnDef* c = table.findColumn(name);
        if (c && c->isText()) part += collate(index.collation);
        if (desc) part += QStringLiteral(" DESC");
        parts << part;
    }
    // `id` turns together with the keys, so the descending list is the exact mirror of the
    // ascending one, even among equal keys.
    parts << quote(kIdColumn) + (desc ? QStringLiteral(" DESC") : QString());
    return parts.join(QStringLiteral(", "));
}

QString Dialect::selectLimited(const QString& columns, const QString& from, const QString& where,
                               const QString& orderBy, int limit) const {
    QString sql = QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM ") + from;
    if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where;
    if (!orderBy.isEmpty()) sql += QStringLiteral(" ORDER BY ") + orderBy;
    // A negative limit leaves the clause out and returns all rows; 0 is a real limit and returns
    // none.
    if (limit >= 0) sql += QStringLiteral(" LIMIT ") + QString::number(limit);
    return sql;
}

// `afterValues` is appended verbatim and must bring its own leading blank, as the RETURNING part
// of `insert` does.
QString Dialect::insertInto(const TableDef& table, const QStringList& columns,
                           const QString& beforeValues, const QString& afterValues) const {
    QStringList quoted, marks;
    for (const auto& c : columns) {
        quoted << quote(c);
        marks << QStringLiteral("?");
    }
    return QStringLiteral("INSERT INTO ") + quote(table.name()) + QStringLiteral(" (") +
           quoted.join(QStringLiteral(", ")) + QLatin1Char(')') + beforeValues +
           QStringLiteral(" VALUES (") + marks.join(QStringLiteral(", ")) + QLatin1Char(')') +
           afterValues;
}

QString Dialect::insert(const TableDef& table, const QStringList& columns) const {
    return insertInto(table, columns, {}, QStringLiteral(" RETURNING ") + quote(kIdColumn));
}

QString Dialect::createIndex(const TableDef& table, const IndexDef& index) const {
    QStringList parts;
    for (const auto& name : index.columns) {
        QString part = quote(name);
        const ColumnDef* c = table.findColumn(name);
        // The same collation as the ORDER BY of the tag, so the planner can use the index.
        if (c && c->isText()) part += collate(index.collation);
        if (index.descending) part += QStringLiteral(" DESC");
        parts << part;
    }
    // IF NOT EXISTS compares the name alone, so an index already stored under `indexName` stays as
    // it is even when its declaration has changed.
    return QStringLiteral("CREATE ") + (index.unique ? QStringLiteral("UNIQUE ") : QString()) +
           QStringLiteral("INDEX IF NOT EXISTS ") + quote(indexName(table, index)) +
           QStringLiteral(" ON ") + quote(table.name()) + QStringLiteral(" (") +
           parts.join(QStringLiteral(", ")) + QLatin1Char(')');
}

Value Dialect::fromDbUntyped(const QVariant& v) const {
    if (v.isNull() || !v.isValid()) return Value{};
    switch (v.typeId()) {
        case QMetaType::Bool:
            return v.toBool();
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            return Decimal(static_cast<int64_t>(v.toLongLong()));
        case QMetaType::Double:
        case QMetaType::Float: {
            // Only computed results (averages, divisions) arrive so; 15 digits are exact.
            auto d = Decimal::parse(QString::number(v.toDouble(), 'f', 12));
            // Twelve decimals cut off binary noise: 0.30000000000000004 becomes 0.300000000000.
            // Text that does not parse gives an empty Value.
            return d ? Value(*d) : Value{};
        }
        case QMetaType::QDate:
            return Date(v.toDate());
        case QMetaType::QDateTime:
            return v.toDateTime();
        default:
            return v.toString();
    }
}

std::optional<Decimal> fitNumeric(const Decimal& value, const ColumnDef& column) {
    const int places = column.type == ColumnType::Numeric ? column.decimals : 0;
    Decimal v;
    try {
        v = value.round(places).withScale(places);
    } catch (const DecimalOverflow&) {
        return std::nullopt;
    }
    const __int128 m = v.mantissa() < 0 ? -v.mantissa() : v.mantissa();
    if (column.type == ColumnType::Integer) {
        if (v.mantissa() > std::numeric_limits<int32_t>::max() ||
            v.mantissa() < std::numeric_limits<int32_t>::min())
            return std::nullopt;
        return v;
    }
    if (m > static_cast<__int128>(std::numeric_limits<int64_t>::max())) return std::nullopt;
    // A column without a width is bounded only by the int64 check above.
    if (column.width > 0) {
        __int128 whole = m;
        for (int i = 0; i < places; ++i) whole /= 10;
        // Starts at 1 because the zero before the point counts: 0.50 takes 4 places.
        int digits = 1;
        for (__int128 w = whole; w >= 10; w /= 10) ++digits;
        const int width = digits + (places > 0 ? places + 1 : 0) + (v.sign() < 0 ? 1 : 0);
        if (width > column.width) return std::nullopt;
    }
    return v;
}

}  // namespace zelvar::knih
