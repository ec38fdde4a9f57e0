/*
 * Converts values between the program and the server and builds the DDL that the server dialects
 * share. Declared columns are created NOT NULL, so emptiness is stored as a value: an empty
 * string, zero, false or kServerEmptyDate. toDb writes these and fromDb turns the empty date back
 * into an empty one, so the two must change together. Subclasses supply quoting, types, literals
 * and error codes through virtual methods. Errors arrive as a state and native number in one
 * string, which classify parses, has sorted by errorKind and wraps in a DbError.
 */
#include "knih/data/server/serverdialect.h"

#include <QSqlError>

#include "knih/core/text.h"

namespace zelvar::knih {

namespace {

QDate storedDate(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return {};
    if (v.typeId() == QMetaType::QDate) return v.toDate();
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().date();
    // A date delivered as text is cut to its first ten characters, the yyyy-MM-dd part, so a time
    // after it does no harm. Text that cannot be read gives an invalid date, which isServerEmpty
    // counts as empty.
    const QString s = v.toString().trimmed();
    if (s.isEmpty()) return {};
    return QDate::fromString(s.left(10), Qt::ISODate);
}

QDateTime storedDateTime(const QVariant& v) {
    if (v.isNull() || !v.isValid()) return {};
    if (v.typeId() == QMetaType::QDateTime) return v.toDateTime();
    if (v.typeId() == QMetaType::QDate) return QDateTime(v.toDate(), QTime(0, 0));
    QString s = v.toString().trimmed();
    if (s.isEmpty()) return {};
    // The blank between date and time becomes the ISO `T`. Nineteen characters cover
    // yyyy-MM-ddTHH:mm:ss, so a fraction of a second is dropped.
    s.replace(QLatin1Char(' '), QLatin1Char('T'));
    QDateTime t = QDateTime::fromString(s.left(19), Qt::ISODate);
    return t;
}

// Decimal text of a number bound for a column: at the column's decimals, exact. A value too
// wide for the column is sent as it is, so the server refuses it (never cut to fit).
QVariant numberToDb(const Value& value, const ColumnDef* column) {
    Decimal d;
    // Text that does not parse as a number counts as zero.
    if (auto s = std::get_if<QString>(&value))
        d = Decimal::parse(*s).value_or(Decimal());
    else
        d = numberOf(value);
    // Decimals are bound as text because a double could not hold each of them exactly. Without a
    // column there is no scale to fit, so the number keeps its own.
    if (!column) return d.toString();
    if (auto fitted = fitNumeric(d, *column)) {
        if (column->type == ColumnType::Integer) return QVariant(qlonglong(fitted->toInt64()));
        return fitted->toString();
    }
    return d.toString();
}

// Texts go out as empty strings, never as NULL: text columns are NOT NULL.
QVariant textToDb(const QString& s) {
    // Qt binds a null QString as NULL, which is why it is swapped for an empty string that is not
    // null.
    return s.isNull() ? QVariant(QStringLiteral("")) : QVariant(s);
}

bool isServerEmpty(const QDate& d) { return !d.isValid() || d == kServerEmptyDate; }

}  // namespace

OdbcErrorCode parseOdbcErrorCode(const QString& code) {
    OdbcErrorCode out;
    // `23505/1` gives state 23505 and native number 1. Without a slash the whole string is taken
    // as the native number, so `1205` gives 1205 and an empty state; text that is not a number
    // gives 0.
    const qsizetype slash = code.indexOf(QLatin1Char('/'));
    if (slash < 0) {
        out.native = code.trimmed().toInt();
        return out;
    }
    out.sqlState = code.left(slash).trimmed();
    out.native = code.mid(slash + 1).trimmed().toInt();
    return out;
}

QString formatOdbcErrorCode(const QString& sqlState, int native) {
    return sqlState + QLatin1Char('/') + QString::number(native);
}

QString ServerDialect::collate(Collation collation) const {
    return QStringLiteral(" COLLATE ") +
           (collation == Collation::Czech ? czechCollation() : machineCollation());
}

QString ServerDialect::columnClause(const ColumnDef& column) const {
    QString s = quote(column.name) + QLatin1Char(' ') + columnType(column);
    // Each type gets a default beside NOT NULL, so the clause also works in ADD COLUMN on a table
    // that already has rows: they take the default as their value.
    switch (column.type) {
        case ColumnType::Char:
        case ColumnType::Memo:
            s += collate(Collation::Czech) + QStringLiteral(" NOT NULL DEFAULT ") +
                 emptyTextLiteral();
            break;
        case ColumnType::Numeric:
        case ColumnType::Integer:
            s += QStringLiteral(" NOT NULL DEFAULT 0");
            break;
        case ColumnType::Logical:
            s += QStringLiteral(" NOT NULL DEFAULT ") + falseLiteral();
            break;
        case ColumnType::Date:
        case ColumnType::DateTime:
            s += QStringLiteral(" NOT NULL DEFAULT ") + emptyDateLiteral(column.type);
            break;
    }
    return s;
}

QStringList ServerDialect::createTable(const TableDef& table) const {
    QStringList cols;
    cols << idClause() << guidClause();
    for (const auto& c : table.columns()) cols << columnClause(c);
    QStringList out;
    out << createTableStatement(table.name(), cols.join(QStringLiteral(", ")));
    // The guid column is implicit and has no index among the declared ones, so its unique index is
    // made here. It matters because views write back by guid. The table's own statement must stay
    // first in the list, as the index statements depend on it.
    IndexDef guid;
    guid.tag = kGuidColumn;
    guid.columns = {kGuidColumn};
    guid.unique = true;
    out << createIndex(table, guid);
    for (const auto& x : table.allIndexes()) out << createIndex(table, x);
    return out;
}

QString ServerDialect::beginsWith(const QString& quotedColumn) const {
    // The bound parameter must be a pattern from likePrefix, which escapes with the same `!`;
    // changing the character in one place only would break the search.
    return quotedColumn + QStringLiteral(" LIKE ? ESCAPE '!'");
}

QString ServerDialect::likePrefix(const QString& value) {
    QString out;
    out.reserve(value.size() + 2);
    for (const QChar c : value) {
        // The escape character itself must be escaped too, and `[` opens a character set in T-SQL
        // patterns. For example `5%_a!` becomes `5!%!_a!!%`, where only the last `%` is a
        // wildcard. An empty value gives `%`, which matches any text.
        if (c == QLatin1Char('!') || c == QLatin1Char('%') || c == QLatin1Char('_') ||
            c == QLatin1Char('['))
            out += QLatin1Char('!');
        out += c;
    }
    out += QLatin1Char('%');
    return out;
}

QVariant ServerDialect::toDb(const Value& value, const ColumnDef* column) const {
    // With a column known, its type decides the conversion, whatever type the value has.
    if (column) {
        switch (column->type) {
            case ColumnType::Char:
                // Trailing blanks are cut from fixed-width text here and again in fromDb, so both
                // directions agree; memo text keeps its blanks.
                return textToDb(rtrimmed(textOf(value)));
            case ColumnType::Memo:
                return textToDb(textOf(value));
            case ColumnType::Logical:
                return QVariant(logicalOf(value));
            case ColumnType::Date: {
                const Date d = dateOf(value);
                return QVariant(d.isEmpty() ? kServerEmptyDate : d.qdate());
            }
            case ColumnType::DateTime: {
                const QDateTime* t = std::get_if<QDateTime>(&value);
                if (!t || !t->isValid()) return QVariant(QDateTime(kServerEmptyDate, QTime(0, 0)));
                return QVariant(*t);
            }
            case ColumnType::Numeric:
            case ColumnType::Integer:
                return numberToDb(value, column);
        }
    }
    // Without a column the value's own type decides, and a Null value goes out as NULL. Dates
    // still use the server's empty date, so a comparison with an empty date finds the rows stored
    // that way.
    switch (typeOf(value)) {
        case ValueType::Null:
            return QVariant();
        case ValueType::Text:
            return rtrimmed(std::get<QString>(value));
        case ValueType::Number:
            return numberToDb(value, nullptr);
        case ValueType::Date: {
            const Date d = std::get<Date>(value);
            return QVariant(d.isEmpty() ? kServerEmptyDate : d.qdate());
        }
        case ValueType::DateTime: {
            const QDateTime& t = std::get<QDateTime>(value);
            return t.isValid() ? QVariant(t) : QVariant(QDateTime(kServerEmptyDate, QTime(0, 0)));
        }
        case ValueType::Logical:
            return QVariant(std::get<bool>(value));
    }
    return QVariant();
}

Value ServerDialect::fromDb(const QVariant& v, const ColumnDef& column) const {
    switch (column.type) {
        case ColumnType::Char:
            return v.isNull() ? QString() : rtrimmed(v.toString());
        case ColumnType::Memo:
            return v.isNull() ? QString() : v.toString();
        case ColumnType::Logical: {
            if (v.isNull()) return false;
            if (v.typeId() == QMetaType::Bool) return v.toBool();
            // A driver may deliver a logical as a number or text instead of a bool. The forms
            // listed here mean true in either case of letters, and anything else means false.
            const QString s = v.toString().trimmed().toLower();
            return s == QLatin1String("1") || s == QLatin1String("t") ||
                   s == QLatin1String("true") || s == QLatin1String("y");
        }
        case ColumnType::Date: {
            const QDate d = storedDate(v);
            return isServerEmpty(d) ? Date() : Date(d);
        }
        case ColumnType::DateTime: {
            const QDateTime t = storedDateTime(v);
            if (!t.isValid() || t.date() == kServerEmptyDate) return QDateTime();
            return t;
        }
        case ColumnType::Integer:
        case ColumnType::Numeric: {
            const int places = column.type == ColumnType::Numeric ? column.decimals : 0;
            // Although the columns are NOT NULL, an outer join can still yield NULL; it reads as
            // zero with the column's decimals.
            if (v.isNull()) return Decimal::fromUnscaled(0, places);
            const int t = v.typeId();
            if (t == QMetaType::LongLong || t == QMetaType::Int || t == QMetaType::ULongLong ||
                t == QMetaType::UInt || t == QMetaType::Short)
                return Decimal(static_cast<int64_t>(v.toLongLong())).withScale(places);
            // Numerics arrive as text (high-precision policy): exact.
            Value u = fromDbUntyped(v);
            Decimal d;
            // The untyped conversion may leave a numeric as text or make it a number, so both are
            // handled. Text that does not parse gives zero.
            if (auto s = std::get_if<QString>(&u))
                d = Decimal::parse(*s).value_or(Decimal());
            else
                d = numberOf(u);
            return d.withScale(places);
        }
    }
    return Value{};
}

Value ServerDialect::fromDbUntyped(const QVariant& v) const {
    // With no column to go by, the driver's type is what identifies a date. The empty date has to
    // be recognised here as well, or it would surface as a real day in computed results.
    if (v.typeId() == QMetaType::QDate) {
        return isServerEmpty(v.toDate()) ? Date() : Date(v.toDate());
    }
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime t = v.toDateTime();
        if (!t.isValid() || t.date() == kServerEmptyDate) return QDateTime();
        return t;
    }
    return Dialect::fromDbUntyped(v);
}

bool ServerDialect::isEmptyDate(const QVariant& stored) const {
    return isServerEmpty(storedDate(stored));
}

DbError ServerDialect::classify(const QSqlError& error, const QString& statement) const {
    const OdbcErrorCode code = parseOdbcErrorCode(error.nativeErrorCode());
    // The server's own message is preferred; Qt's combined text is used when the server gave none.
    // The detail adds the statement in square brackets after it.
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    const QString detail = text + QStringLiteral(" [") + statement + QLatin1Char(']');
    switch (errorKind(code.sqlState, code.native, text)) {
        // None is handled like Failed, so an error the dialect cannot name does not pass as
        // success.
        case ErrorKind::None:
        case ErrorKind::Failed:
            return DbError::failed(text, detail);
        case ErrorKind::Duplicate:
            return DbError::duplicate({}, detail);
        case ErrorKind::Locked:
            return DbError::locked(detail);
        case ErrorKind::Conflict:
            return DbError::conflict(detail);
        case ErrorKind::Overflow:
            return {ErrorKind::Overflow, errnum::kNumericOverflow, kTextOverflow.trimmed(), detail};
        case ErrorKind::FileInUse:
            return {ErrorKind::FileInUse, errnum::kFileInUse, text, detail};
        case ErrorKind::NotFound:
            return {ErrorKind::NotFound, errnum::kNameNotFound, text, detail};
        case ErrorKind::Connection:
            return {ErrorKind::Connection, errnum::kConnectionLost, text, detail};
    }
    return DbError::failed(text, detail);
}

}  // namespace zelvar::knih
