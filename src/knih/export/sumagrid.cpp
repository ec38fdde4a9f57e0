/*
 * Totals a list in a single pass over its rows and turns the figures into the text of a message
 * box. The columns to sum are picked once beforehand, then each row adds to one running sum per
 * picked column. The row count is the first figure, so an empty list yields only zeros and the box
 * says there is nothing to sum.
 */
#include "knih/export/sumagrid.h"

#include "knih/core/services.h"
#include "knih/export/writerutil.h"

namespace zelvar::knih {

namespace {

constexpr int kWholeDigits = 11;  // "99 999 999 999"
const QString kWholeMask = QStringLiteral("99 999 999 999");

// A plain field is judged by its column definition, with kIdColumn accepted by name before the
// lookup. An expression has no definition, so its value in the first row decides; without rows it
// counts as not numeric.
bool numericColumn(const ListColumn& column, const Cursor& source,
                   const std::vector<Cursor::RowData>& first) {
    if (!column.isExpression()) {
        const QString field = plainField(column.controlSource, source.table());
        if (field.isEmpty()) return false;
        if (field == kIdColumn) return true;
        const ColumnDef* c = source.table().findColumn(field);
        return c && c->isNumber();
    }
    if (first.empty()) return false;
    return typeOf(column.expression(first.front(), source.table())) == ValueType::Number;
}

bool summedHeader(const QString& caption) {
    const QString h = caption.trimmed().toLower();
    return h != QStringLiteral("řádek") && h != QStringLiteral("číselník");
}

}  // namespace

std::vector<SumFigure> sumagridFigures(const Cursor& source,
                                       const std::vector<ListColumn>& columns) {
    std::vector<SumFigure> figures{{kTextPocetPolozek, Decimal(int64_t(source.count()))}};
    const std::vector<Cursor::RowData> first = source.rowsAt(0, 1);
    std::vector<ListColumn> summed;
    for (const ListColumn& c : inDisplayOrder(columns))
        if (!c.controlSource.contains(u'"') && summedHeader(c.caption) &&
            numericColumn(c, source, first))
            summed.push_back(c);
    // Runs parallel to summed: index i means the same column in both.
    std::vector<Decimal> sums(summed.size());
    exportwriter::forEachRow(source, [&](const Cursor::RowData& row) {
        for (size_t i = 0; i < summed.size(); ++i)
            sums[i] += numberOf(columnValue(summed[i], row, source.table()));
        return true;
    });
    for (size_t i = 0; i < summed.size(); ++i)
        figures.push_back({summed[i].caption.trimmed(), sums[i]});
    return figures;
}

QString sumagridNumber(const Decimal& value) {
    int places = 0;
    // Examples: 7 needs 0 places, 2.5 gets 2, 0.125 gets 3, and 1.23456 matches neither 2 nor 3
    // and is rounded to 4.
    if (value.round(0) != value) {
        places = 4;
        for (int p = 2; p <= 3; ++p)
            if (value.round(p) == value) {
                places = p;
                break;
            }
    }
    const Decimal shown = value.round(places);
    // Counted after rounding, since rounding can add a digit. A minus sign takes one place too:
    // 12345678901 fits, -12345678901 does not and shows 14 asterisks, or 17 with two decimals.
    const QString whole = shown.abs().round(0, RoundMode::Down).toString();
    if (int(whole.size()) + (shown.sign() < 0 ? 1 : 0) > kWholeDigits)
        return QString(kWholeMask.size() + (places > 0 ? places + 1 : 0), u'*');
    return shown.format(places, true);
}

QString sumagridText(const std::vector<SumFigure>& figures) {
    QStringList lines;
    for (const SumFigure& f : figures)
        if (!f.value.isZero()) lines << f.name + QStringLiteral(": ") + sumagridNumber(f.value);
    return lines.isEmpty() ? kTextNoSums : lines.join(u'\n');
}

void sumagrid(const Cursor& source, const std::vector<ListColumn>& columns) {
    messages().info(sumagridText(sumagridFigures(source, columns)), kTitleSumarizace);
}

}  // namespace zelvar::knih
