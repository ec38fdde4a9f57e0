/*
 * Writes a resolved condition tree as SQL text and collects the bound values beside it. `toSql`
 * resolves the condition, then a Compiler made for that one call walks the tree through `node` and
 * `body`, which call each other for nested groups. Each value is appended at the moment its marker
 * is written, so the calls must be made in the order their texts appear in the result; a swap
 * would bind values to the wrong markers.
 */
#include "knih/conditions/sqlcondition.h"

#include "knih/conditions/resolved.h"
#include "knih/data/collation.h"

namespace zelvar::knih {

using conditions::Resolved;

namespace {

const QString kTrue = QStringLiteral("1 = 1");
const QString kFalse = QStringLiteral("1 = 0");

bool isDateColumn(const ColumnDef& c) {
    return c.type == ColumnType::Date || c.type == ColumnType::DateTime;
}

Value emptyOf(const ColumnDef& c) {
    return c.type == ColumnType::DateTime ? Value{QDateTime()} : Value{Date()};
}

class Compiler {
public:
    explicit Compiler(const Dialect& dialect)
        : d_(dialect),
          // ICU's Czech collation of PostgreSQL tells letter case apart; SQLite's `czech` and
          // SQL Server's Czech_CI_AS do not. There both sides are compared in lower case.
          foldsCase_(dialect.name() == QLatin1String("postgresql")),
          lower_(dialect.name() == QLatin1String("sqlite") ? kLowerFunctionName
                                                           : QStringLiteral("lower")) {}

    QList<Value> values;

    QString node(const Resolved& r) {
        QString s = body(r);
        return r.negated ? QStringLiteral("NOT (") + s + u')' : s;
    }

private:
    QString q(const QString& name) const { return d_.quote(name); }

    // A marker bound with `v` in the engine's stored form for column `c`.
    QString marker(const Value& v, const ColumnDef& c) {
        Value out = v;
        // An engine that stores the number as a scaled integer gets that integer: 12.50 at two
        // decimals is bound as 1250. It has to happen here, where the column is known, because
        // `boundValues` no longer has it.
        if (c.isNumber() && typeOf(v) == ValueType::Number) {
            const QVariant stored = d_.toDb(v, &c);
            if (stored.typeId() == QMetaType::LongLong || stored.typeId() == QMetaType::Int)
                out = Decimal(static_cast<int64_t>(stored.toLongLong()));
        }
        values << out;
        return QStringLiteral("?");
    }

    // "? <op> column" (the marker first, so that it never follows the column).
    QString compare(const ColumnDef& c, const QString& op, const Value& v) {
        // With the marker on the left the operator reads the other way round: `column >= from` is
        // written `? <= column`.
        const QString col = q(c.name);
        if (!c.isText()) return marker(v, c) + u' ' + op + u' ' + col;
        const QString collate = d_.collate(Collation::Czech);
        if (foldsCase_)
            return QStringLiteral("lower(") + marker(v, c) + u')' + collate + u' ' + op +
                   QStringLiteral(" lower(") + col + u')';
        return marker(v, c) + collate + u' ' + op + u' ' + col;
    }

    // Dates that are not empty: NULL in SQLite, 1900-01-01 on the servers.
    QString notEmptyDate(const ColumnDef& c) {
        if (d_.emptyDate().isNull()) return q(c.name) + QStringLiteral(" IS NOT NULL");
        return marker(emptyOf(c), c) + QStringLiteral(" <> ") + q(c.name);
    }

    QString isEmpty(const ColumnDef& c) {
        const QString col = q(c.name);
        if (c.isText()) return col + QStringLiteral(" = ''");
        if (c.isNumber()) return col + QStringLiteral(" = 0");
        if (c.type == ColumnType::Logical) return marker(false, c) + QStringLiteral(" = ") + col;
        if (d_.emptyDate().isNull()) return col + QStringLiteral(" IS NULL");
        return marker(emptyOf(c), c) + QStringLiteral(" = ") + col;
    }

    // Brackets keep the ANDs together inside a larger condition; no parts, as for a range open at
    // both ends, gives the condition that is always true.
    static QString conjunction(const QStringList& parts) {
        if (parts.isEmpty()) return kTrue;
        if (parts.size() == 1) return parts.front();
        return u'(' + parts.join(QStringLiteral(" AND ")) + u')';
    }

    // The column as compared by IN: Czech equality for texts.
    QString keyExpression(const ColumnDef& c, bool outer) {
        const QString col = q(c.name);
        if (!c.isText()) return col;
        if (foldsCase_) return QStringLiteral("lower(") + col + u')';
        // The outer column alone carries the collation: in SQLite the left side of IN sets it, and
        // on SQL Server an explicit one overrides the column's own.
        return outer ? col + d_.collate(Collation::Czech) : col;
    }

    QString body(const Resolved& r) {
        const ColumnDef& c = r.column;
        switch (r.op) {
            case ConditionOp::All:
            case ConditionOp::Any: {
                // With nothing in it `All` holds and `Any` fails; the latter is also how `resolve`
                // expresses an `equals` that no row can meet.
                if (r.items.empty()) return r.op == ConditionOp::All ? kTrue : kFalse;
                QStringList parts;
                for (const Resolved& item : r.items) parts << node(item);
                if (parts.size() == 1) return parts.front();
                return u'(' +
                       parts.join(r.op == ConditionOp::All ? QStringLiteral(" AND ")
                                                           : QStringLiteral(" OR ")) +
                       u')';
            }
            case ConditionOp::Equals: {
                QStringList parts;
                // In SQLite an empty date is NULL, so `? = column` alone would be NULL, as would
                // its negation, and the row would be lost from both. With the guard it is false
                // AND NULL, which is false, and NOT makes it true.
                if (isDateColumn(c)) parts << notEmptyDate(c);
                parts << compare(c, QStringLiteral("="), r.from);
                return conjunction(parts);
            }
            case ConditionOp::Range: {
                QStringList parts;
                // The guard belongs only to a range with a bound. On the servers it keeps
                // 1900-01-01 from passing an upper bound; a range open at both ends has to admit
                // rows with an empty date.
                const bool bounded = !isNull(r.from) || !isNull(r.to);
                if (bounded && isDateColumn(c)) parts << notEmptyDate(c);
                if (!isNull(r.from)) parts << compare(c, QStringLiteral("<="), r.from);
                if (!isNull(r.to)) parts << compare(c, QStringLiteral(">="), r.to);
                return conjunction(parts);
            }
            case ConditionOp::Prefix:
            case ConditionOp::Contains:
            case ConditionOp::Wildcard: {
                // The pattern is already in lower case, so only the column is lowered here.
                const QString expr = lower_ + u'(' + q(c.name) + u')' +
                                     d_.collate(Collation::Machine) + QStringLiteral(" LIKE ");
                return expr + marker(r.pattern, c) + QStringLiteral(" ESCAPE '") +
                       conditions::kLikeEscape + u'\'';
            }
            case ConditionOp::Empty:
                return isEmpty(c);
            case ConditionOp::NotEmpty:
                return QStringLiteral("NOT (") + isEmpty(c) + u')';
            case ConditionOp::InSelect: {
                QStringList outer;
                if (isDateColumn(c)) outer << notEmptyDate(c);
                QString in = keyExpression(c, true) + QStringLiteral(" IN (SELECT ") +
                             keyExpression(r.key, false) + QStringLiteral(" FROM ") +
                             q(r.table->name());
                QStringList inner;
                // A NULL among the selected keys would make IN yield NULL instead of false for a
                // value not found, and its negation would lose the row.
                if (isDateColumn(r.key)) inner << notEmptyDate(r.key);
                const Resolved& where = r.items.front();
                // An inner condition without content would add only `1 = 1`; a negated one cannot
                // be skipped, since it selects nothing.
                const bool none =
                    where.op == ConditionOp::All && where.items.empty() && !where.negated;
                if (!none) inner << node(where);
                if (!inner.isEmpty())
                    in += QStringLiteral(" WHERE ") + inner.join(QStringLiteral(" AND "));
                outer << in + u')';
                return conjunction(outer);
            }
        }
        return kTrue;
    }

    const Dialect& d_;
    bool foldsCase_;
    QString lower_;
};

}  // namespace

Result<SqlCondition> toSql(const Condition& condition, const Dialect& dialect,
                           const TableDef& table, const Schema& schema) {
    if (condition.isNone()) return SqlCondition{};
    auto resolved = conditions::resolve(condition, table, schema);
    if (!resolved) return resolved.error();
    Compiler compiler(dialect);
    SqlCondition out;
    out.sql = compiler.node(resolved.value());
    out.values = compiler.values;
    return out;
}

QList<QVariant> boundValues(const SqlCondition& condition, const Dialect& dialect) {
    QList<QVariant> out;
    out.reserve(condition.values.size());
    // No column is passed: `marker` has already scaled the numbers, and a second scaling would
    // turn 1250 into 125000.
    for (const Value& v : condition.values) out << dialect.toDb(v, nullptr);
    return out;
}

DbError applyFilter(Cursor& cursor, const Condition& condition, const Schema& schema) {
    auto sql = toSql(condition, cursor.store().dialect(), cursor.table(), schema);
    // On an error the cursor keeps the filter it had.
    if (!sql) return sql.error();
    return cursor.setFilter(sql.value().sql, sql.value().values);
}

}  // namespace zelvar::knih
