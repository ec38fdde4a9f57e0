/*
 * Finds the `?` markers of an SQL text and turns the values meant for them into database values.
 * One pass, scan, steps over quoted parts and, at a marker, reads backwards over the operator to
 * the column name and its qualifier. countMarkers and markerColumns give out parts of that result;
 * bindValues pairs marker i with value i, looks the column up in the tables and hands both to the
 * dialect.
 */
#include "knih/data/binding.h"

namespace zelvar::knih {

namespace {

bool isIdentChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

struct Marker {
    int position;
    QString qualifier;  // lower case, may be empty
    QString column;     // lower case, may be empty
};

// Markers outside '...' and "..." literals, with the identifier compared with each.
std::vector<Marker> scan(const QString& sql) {
    std::vector<Marker> out;
    QChar quote;
    for (int i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (!quote.isNull()) {
            // A doubled quote inside a literal closes it and opens it again at the next character,
            // so 'it''s ?' hides its marker.
            if (c == quote) quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            continue;
        }
        if (c != QLatin1Char('?')) continue;
        Marker m{i, {}, {}};
        int j = i - 1;
        while (j >= 0 && sql.at(j).isSpace()) --j;
        // A comparison operator right before the marker.
        int opEnd = j;
        while (j >= 0 && QStringLiteral("=<>!").contains(sql.at(j))) --j;
        if (j < opEnd) {
            while (j >= 0 && sql.at(j).isSpace()) --j;
            if (j >= 0 && (sql.at(j) == QLatin1Char(']') || sql.at(j) == QLatin1Char('"'))) --j;
            const int end = j;
            while (j >= 0 && isIdentChar(sql.at(j))) --j;
            // For "f.dat_vyst >= ?" j walks left over ">=" and the name, giving column "dat_vyst",
            // then over the period to qualifier "f". After "LIKE ?" or "IN (?" there is no
            // operator, and both stay empty.
            m.column = sql.mid(j + 1, end - j).toLower();
            if (j >= 0 && (sql.at(j) == QLatin1Char('[') || sql.at(j) == QLatin1Char('"'))) --j;
            if (j >= 0 && sql.at(j) == QLatin1Char('.')) {
                --j;
                if (j >= 0 && (sql.at(j) == QLatin1Char(']') || sql.at(j) == QLatin1Char('"'))) --j;
                const int qend = j;
                while (j >= 0 && isIdentChar(sql.at(j))) --j;
                m.qualifier = sql.mid(j + 1, qend - j).toLower();
            }
            // A name cannot start with a digit, so "1 = ?" leaves the marker without a column.
            if (!m.column.isEmpty() && m.column.at(0).isDigit()) m.column.clear();
        }
        out.push_back(m);
    }
    return out;
}

// A column converts a value only of its own kind; anything else is bound as it is.
bool converts(const ColumnDef& column, const Value& value) {
    switch (typeOf(value)) {
        case ValueType::Number:
            return column.isNumber();
        case ValueType::Text:
            return column.isText();
        case ValueType::Date:
            return column.type == ColumnType::Date;
        case ValueType::DateTime:
            return column.type == ColumnType::DateTime;
        case ValueType::Logical:
            return column.type == ColumnType::Logical;
        case ValueType::Null:
            return false;
    }
    return false;
}

}  // namespace

int countMarkers(const QString& sql) { return int(scan(sql).size()); }

QStringList markerColumns(const QString& sql) {
    QStringList out;
    for (const auto& m : scan(sql)) out << m.column;
    return out;
}

QList<QVariant> bindValues(const Dialect& dialect, const QString& sql, const QList<Value>& values,
                           const std::vector<const TableDef*>& tables) {
    const auto markers = scan(sql);
    QList<QVariant> out;
    out.reserve(values.size());
    for (int i = 0; i < values.size(); ++i) {
        const ColumnDef* column = nullptr;
        // Values beyond the last marker get no column and are converted by their own type.
        if (i < int(markers.size()) && !markers[i].column.isEmpty()) {
            const Marker& m = markers[i];
            for (const TableDef* t : tables) {
                if (!t || (!m.qualifier.isEmpty() && t->name() != m.qualifier)) continue;
                if ((column = t->findColumn(m.column))) break;
            }
            if (!column && !m.qualifier.isEmpty()) {
                // The qualifier may be an alias of the FROM clause.
                for (const TableDef* t : tables)
                    if (t && (column = t->findColumn(m.column))) break;
            }
        }
        // A value of another kind, such as a text compared with a number column, goes by its own
        // type instead of being forced into the column's.
        if (column && !converts(*column, values[i])) column = nullptr;
        out << dialect.toDb(values[i], column);
    }
    return out;
}

}  // namespace zelvar::knih
