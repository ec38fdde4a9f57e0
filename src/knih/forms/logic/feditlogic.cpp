/*
 * Decides, without touching a widget, how edit controls map to row fields and what the posting and
 * linked-file buttons stand for. The functions keep no state: the list of views and the temporary
 * key belong to the caller and are changed in place. The posting functions build on one another,
 * as kontaceBooks() picks the books by which kontaceWindow() and hasKontace() then choose.
 */
#include "knih/forms/logic/feditlogic.h"

#include "knih/data/cursor.h"

namespace zelvar::knih {

BoundField boundField(const QString& controlSource, const QString& defaultAlias) {
    const QString source = controlSource.trimmed();
    // Only the first dot splits: "Polozka.Doklad" gives polozka and doklad, while "a.b.c" gives
    // the field "b.c".
    const qsizetype dot = source.indexOf(u'.');
    if (dot < 0) return {defaultAlias.toLower(), source.toLower()};
    return {source.left(dot).toLower(), source.mid(dot + 1).toLower()};
}

// Null becomes the column's empty value, except for DateTime, which passes everything through.
// Pairs without a rule, such as a text for a logical column, are returned unchanged.
Value columnValue(const ColumnDef* column, const Value& v) {
    if (!column) return v;
    switch (column->type) {
        case ColumnType::Date:
            if (typeOf(v) == ValueType::Text) return Date::parse(textOf(v)).value_or(Date());
            if (typeOf(v) == ValueType::Null) return Date();
            return v;
        case ColumnType::Numeric:
        case ColumnType::Integer:
            // Unreadable text such as "abc" becomes 0 instead of an error; a ticked box below
            // becomes 1.
            if (typeOf(v) == ValueType::Text) return Decimal::parse(textOf(v)).value_or(Decimal());
            if (typeOf(v) == ValueType::Logical) return Decimal(logicalOf(v) ? 1 : 0);
            if (typeOf(v) == ValueType::Null) return Decimal();
            return v;
        case ColumnType::Logical:
            if (typeOf(v) == ValueType::Number) return !numberOf(v).isZero();
            if (typeOf(v) == ValueType::Null) return false;
            return v;
        case ColumnType::Char:
        case ColumnType::Memo:
            if (typeOf(v) == ValueType::Null) return QString();
            return v;
        case ColumnType::DateTime:
            return v;
    }
    return v;
}

bool isSqlEmptyDate(const Value& v, const QDate& sqlmindate) {
    // Without a valid minimum date no value matches.
    if (typeOf(v) != ValueType::Date || !sqlmindate.isValid()) return false;
    const Date d = dateOf(v);
    return !d.isEmpty() && d.qdate() == sqlmindate;
}

void addNoRequery(QStringList& list, const QString& alias) {
    if (alias.isEmpty()) return;
    for (const QString& entry : list)
        if (entry.compare(alias, Qt::CaseInsensitive) == 0) return;
    // Starting from one empty entry, adding "a" gives "a", adding "B" gives "a", "B", and adding
    // "A" then changes nothing.
    if (!list.isEmpty() && list.first().isEmpty())
        list.first() = alias;
    else
        list.append(alias);
}

KontaceBooks kontaceBooks(const QString& firmoduly) {
    // J is tested first, so a company with both letters gets Danova.
    if (firmoduly.contains(u'J', Qt::CaseInsensitive)) return KontaceBooks::Danova;
    if (firmoduly.contains(u'P', Qt::CaseInsensitive)) return KontaceBooks::Podvojne;
    return KontaceBooks::None;
}

QString kontaceWindow(KontaceBooks books) {
    switch (books) {
        case KontaceBooks::Danova:
            return QStringLiteral("jukontacezad");
        case KontaceBooks::Podvojne:
            return QStringLiteral("pukontacezad");
        case KontaceBooks::None:
            break;
    }
    return {};
}

bool hasKontace(KontaceBooks books, const Cursor& row) {
    auto filled = [&](const char* field) {
        const QString f = QLatin1String(field);
        // A field holding only spaces counts as empty.
        return row.hasField(f) && !row.text(f).trimmed().isEmpty();
    };
    switch (books) {
        case KontaceBooks::Danova:
            return filled("jukod");
        case KontaceBooks::Podvojne:
            // One of the two accounts is enough.
            return filled("pumucet") || filled("puducet");
        case KontaceBooks::None:
            break;
    }
    return false;
}

QString kontaceCaption(bool posted) {
    return posted ? QStringLiteral("Kontace +") : QStringLiteral("Kontace");
}

std::optional<DokumentyTarget> dokumentyTarget(const QString& windowName, const QString& p_source) {
    const QString name = windowName.toLower();
    const QString doklad = QStringLiteral("doklad");
    // Only the invoice window takes its table from `p_source`; the other windows have a fixed one.
    if (name == QLatin1String("fakturye")) return DokumentyTarget{p_source.toLower(), doklad};
    if (name == QLatin1String("pepokladnae"))
        return DokumentyTarget{QStringLiteral("pokladna"), doklad};
    if (name == QLatin1String("peinternie"))
        return DokumentyTarget{QStringLiteral("interni"), doklad};
    if (name == QLatin1String("pebankae")) return DokumentyTarget{QStringLiteral("banka"), doklad};
    if (name == QLatin1String("pemajeteke"))
        return DokumentyTarget{QStringLiteral("majetek"), QStringLiteral("cislo")};
    return std::nullopt;
}

QString dokumentyTemporaryKey(QString& temporaryGuid, bool isNewRow,
                              const std::function<QString()>& generate) {
    // The key is generated once and kept in the caller's variable, so files linked one after
    // another share it. For a stored row the variable is returned as it is.
    if (isNewRow && temporaryGuid.isEmpty()) temporaryGuid = generate();
    return temporaryGuid;
}

int followRightEdge(int left, int width, int previousWidth, int newWidth) {
    // With left 592, width 100 and a change from 700 to 760, the edge 692 is beyond 650 and the
    // button moves to 652. An edge at exactly 650 stays.
    if (left + width > previousWidth - 50) return left + newWidth - previousWidth;
    return left;
}

}  // namespace zelvar::knih
