/*
 * Writes the program's tables and values in SQLite's terms and reads them back. Decimal columns
 * are kept as scaled integers and dates as text, so toDb and fromDb must agree on the scale and
 * the formats for a value to survive the round trip. The table-building methods share
 * columnClause, which gives new and added columns the same defaults. Errors from the driver pass
 * through classify to sqliteError, which maps result codes to the program's error kinds.
 */
#include "knih/data/sqlitedialect.h"

#include <sqlite3.h>

#include "knih/core/text.h"

namespace zelvar::knih {

namespace {

// With the year first and fixed widths, comparing or sorting these texts also orders them by time.
// Both directions of conversion use the same formats, so a change would make stored dates
// unreadable.
const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

QVariant numberToDb(const Decimal& d, const ColumnDef* column) {
    if (column && column->type == ColumnType::Numeric) {
        // Scaled integer at the column's decimals (see the header).
        const Decimal v = d.round(column->decimals).withScale(column->decimals);
        return QVariant(static_cast<qlonglong>(v.mantissa()));
    }
    if (column || d.round(0) == d) {
        return QVariant(static_cast<qlonglong>(d.round(0).toInt64()));
    }
    // Text keeps the exact decimal digits, which a binary floating-point number could not always
    // do.
    return QVariant(d.toString());
}

}  // namespace

// A quote inside the name is doubled, so a"b becomes "a""b" and cannot end the identifier early.
QString SqliteDialect::quote(const QString& identifier) const {
    QString s = identifier;
    s.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

QString SqliteDialect::columnType(const ColumnDef& column) const {
    switch (column.type) {
        case ColumnType::Numeric:
        case ColumnType::Integer:
        case ColumnType::Logical:
            return QStringLiteral("INTEGER");
        default:
            return QStringLiteral("TEXT");
    }
}

// SQLite refuses to add a NOT NULL column without a non-null default, so these defaults also let
// addColumn work on existing tables. Date columns stay nullable because NULL is their empty value.
QString SqliteDialect::columnClause(const ColumnDef& column) const {
    QString s = quote(column.name) + QLatin1Char(' ') + columnType(column);
    switch (column.type) {
        case ColumnType::Char:
        case ColumnType::Memo:
            s += QStringLiteral(" NOT NULL DEFAULT ''");
            break;
        case ColumnType::Numeric:
        case ColumnType::Integer:
        case ColumnType::Logical:
            s += QStringLiteral(" NOT NULL DEFAULT 0");
            break;
        case ColumnType::Date:
        case ColumnType::DateTime:
            break;  // NULL = empty
    }
    return s;
}

// The table must come first in the list, since the index statements refer to it. IF NOT EXISTS
// makes the first two statements repeatable, but an existing table keeps its old columns;
// addColumn provides the statement for those. AUTOINCREMENT keeps numbers of deleted rows from
// being given out again.
QStringList SqliteDialect::createTable(const TableDef& table) const {
    QStringList cols;
    cols << quote(kIdColumn) + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT");
    cols << quote(kGuidColumn) + QStringLiteral(" TEXT NOT NULL");
    for (const auto& c : table.columns()) cols << columnClause(c);
    QStringList out;
    out << QStringLiteral("CREATE TABLE IF NOT EXISTS ") + quote(table.name()) +
               QStringLiteral(" (") + cols.join(QStringLiteral(", ")) + QLatin1Char(')');
    out << QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ") +
               quote(table.name() + QStringLiteral("_guid")) + QStringLiteral(" ON ") +
               quote(table.name()) + QStringLiteral(" (") + quote(kGuidColumn) + QLatin1Char(')');
    for (const auto& x : table.allIndexes()) out << createIndex(table, x);
    return out;
}

QStringList SqliteDialect::addColumn(const TableDef& table, const ColumnDef& column) const {
    return {QStringLiteral("ALTER TABLE ") + quote(table.name()) + QStringLiteral(" ADD COLUMN ") +
            columnClause(column)};
}

QString SqliteDialect::collate(Collation collation) const {
    // The collation czech is not built into SQLite, so a connection must register it before
    // running a statement that uses it.
    return collation == Collation::Czech ? QStringLiteral(" COLLATE czech") : QString();
}

QString SqliteDialect::insert(const TableDef& table, const QStringList& columns) const {
    return insertInto(table, columns, {}, {});
}

// With a column its type decides the stored form, whatever type the value has; without one the
// value's own type decides. Char loses trailing spaces while Memo keeps them.
QVariant SqliteDialect::toDb(const Value& value, const ColumnDef* column) const {
    if (column) {
        switch (column->type) {
            case ColumnType::Char:
                return rtrimmed(textOf(value));
            case ColumnType::Memo:
                return textOf(value);
            case ColumnType::Logical:
                return QVariant(qlonglong(logicalOf(value) ? 1 : 0));
            case ColumnType::Date: {
                const Date d = dateOf(value);
                return d.isEmpty() ? QVariant() : QVariant(d.qdate().toString(kDateFormat));
            }
            case ColumnType::DateTime: {
                // Only a valid QDateTime is stored here; another kind of value, even a Date, is
                // bound as NULL.
                const QDateTime* t = std::get_if<QDateTime>(&value);
                if (!t || !t->isValid()) return QVariant();
                return t->toString(kDateTimeFormat);
            }
            case ColumnType::Numeric:
            case ColumnType::Integer:
                // Text given for a number column is parsed first, and text that is not a number
                // falls back to a default Decimal instead of failing.
                if (auto s = std::get_if<QString>(&value)) {
                    auto d = Decimal::parse(*s);
                    return numberToDb(d.value_or(Decimal()), column);
                }
                return numberToDb(numberOf(value), column);
        }
    }
    switch (typeOf(value)) {
        case ValueType::Null:
            return QVariant();
        case ValueType::Text:
            // Trimmed like a Char column, so a key with padding still equals the stored text.
            return rtrimmed(std::get<QString>(value));
        case ValueType::Number:
            return numberToDb(std::get<Decimal>(value), nullptr);
        case ValueType::Date: {
            const Date d = std::get<Date>(value);
            return d.isEmpty() ? QVariant() : QVariant(d.qdate().toString(kDateFormat));
        }
        case ValueType::DateTime: {
            const QDateTime& t = std::get<QDateTime>(value);
            return t.isValid() ? QVariant(t.toString(kDateTimeFormat)) : QVariant();
        }
        case ValueType::Logical:
            return QVariant(qlonglong(std::get<bool>(value) ? 1 : 0));
    }
    return QVariant();
}

Value SqliteDialect::fromDb(const QVariant& v, const ColumnDef& column) const {
    switch (column.type) {
        case ColumnType::Char:
        case ColumnType::Memo:
            return v.isNull() ? QString() : v.toString();
        case ColumnType::Logical:
            return v.toLongLong() != 0;
        case ColumnType::Date: {
            if (v.isNull()) return Date();
            const QString s = v.toString();
            if (s.isEmpty()) return Date();
            // Cutting to 10 characters lets a text with a time part, such as 2024-03-05 10:00:00,
            // be read as its date.
            return Date(QDate::fromString(s.left(10), kDateFormat));
        }
        case ColumnType::DateTime: {
            if (v.isNull()) return QDateTime();
            return QDateTime::fromString(v.toString(), kDateTimeFormat);
        }
        case ColumnType::Integer:
        case ColumnType::Numeric: {
            const int places = column.type == ColumnType::Numeric ? column.decimals : 0;
            // A NULL, for example from a SUM over no rows, becomes zero with the column's number
            // of places.
            if (v.isNull()) return Decimal::fromUnscaled(0, places);
            const int t = v.typeId();
            // An integer is taken as scaled: 1250 with 2 places is read as 12.50, the reverse of
            // numberToDb. An integer SUM of such a column keeps the same scale.
            if (t == QMetaType::LongLong || t == QMetaType::Int || t == QMetaType::ULongLong)
                return Decimal::fromUnscaled(v.toLongLong(), places);
            // Computed values of another storage class (an average): as a number, not scaled.
            Value u = fromDbUntyped(v);
            if (auto s = std::get_if<QString>(&u)) return Decimal::parse(*s).value_or(Decimal());
            return numberOf(u);
        }
    }
    return Value{};
}

DbError sqliteError(int code, const QString& message, const QString& statement) {
    // Extended codes carry the primary code in their low byte: 2067, the unique constraint, gives
    // 19, which is SQLITE_CONSTRAINT. Switching on the primary code also catches extended variants
    // not named here.
    const int primary = code & 0xff;
    switch (primary) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return DbError::locked(message + QLatin1Char(' ') + statement);
        case SQLITE_CONSTRAINT:
            // The message is checked too, because a caller may pass just the primary code, which
            // does not tell a unique violation from a NOT NULL one.
            if (code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY ||
                message.contains(QLatin1String("UNIQUE")))
                return DbError::duplicate({}, message);
            return DbError::failed(message, statement);
        case SQLITE_CANTOPEN:
        case SQLITE_PERM:
        case SQLITE_READONLY:
            return {ErrorKind::FileInUse, errnum::kFileInUse, message, statement};
        case SQLITE_ERROR:
            // SQLITE_ERROR is a general code, so a missing table or column can be recognised only
            // by the beginning of SQLite's message.
            if (message.startsWith(QLatin1String("no such table")) ||
                message.startsWith(QLatin1String("no such column")))
                return DbError::notFound(message);
            return DbError::failed(message, statement);
        default:
            return DbError::failed(message, statement);
    }
}

// Qt gives the native code as text. When it is not a number, SQLITE_ERROR is assumed, so the
// message can still identify a missing table or column.
DbError SqliteDialect::classify(const QSqlError& error, const QString& statement) const {
    bool ok = false;
    const int code = error.nativeErrorCode().toInt(&ok);
    return sqliteError(ok ? code : SQLITE_ERROR, error.databaseText(), statement);
}

}  // namespace zelvar::knih
