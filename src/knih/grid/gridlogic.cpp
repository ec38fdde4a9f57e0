/*
 * Works out, from plain strings and numbers, what sorting by a grid column sets and where a moved
 * column ends up. For a sort, planSort reduces the record source to the table's alias, rewrites
 * the column's source to that alias and then picks one of three kinds of order. For a move, the
 * answer to columnOrderQuestion goes through columnOrderTarget, whose result fits moveColumn as
 * `to`. The one thing that can change between calls is the installed question function.
 */
#include "knih/grid/gridlogic.h"

#include <QRegularExpression>
#include <algorithm>

namespace zelvar::knih {

namespace {

const QString kWorkPrefix = QStringLiteral("c_");

bool isNameChar(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

// The static sits inside a function so that it is constructed on first use, even when that comes
// from another file's static initialisation.
AskNumber& askHook() {
    static AskNumber ask;
    return ask;
}

}  // namespace

QString sourceAlias(const QString& recordSource) {
    const QString s = recordSource.trimmed();
    if (s.startsWith(kWorkPrefix, Qt::CaseInsensitive)) return s.mid(kWorkPrefix.size());
    return s;
}

QString workCursorName(const QString& alias) { return kWorkPrefix + alias; }

QString replaceName(const QString& text, const QString& from, const QString& to) {
    if (from.isEmpty()) return text;
    QString out;
    out.reserve(text.size());
    int i = 0;
    while (i < text.size()) {
        const int at = text.indexOf(from, i, Qt::CaseInsensitive);
        if (at < 0) break;
        const int end = at + int(from.size());
        // In "c_fakvyst.doklad" the match for "fakvyst" follows '_', a name character, so it is
        // not whole and is copied as it stands.
        const bool whole = (at == 0 || !isNameChar(text.at(at - 1))) &&
                           (end == text.size() || !isNameChar(text.at(end)));
        out += text.mid(i, at - i);
        out += whole ? to : text.mid(at, from.size());
        // The search goes on behind the match in `text`, never in `out`, so a `to` that contains
        // `from` is not replaced again.
        i = end;
    }
    out += text.mid(i);
    return out;
}

QString controlField(const QString& controlSource, const QString& recordSource) {
    static const QRegularExpression field(QStringLiteral(
        "^\\s*(?:([A-Za-z_][A-Za-z0-9_]*)\\s*\\.\\s*)?([A-Za-z_][A-Za-z0-9_]*)\\s*$"));
    const auto m = field.match(controlSource);
    if (!m.hasMatch()) return {};
    const QString alias = m.captured(1);
    if (!alias.isEmpty() && alias.compare(recordSource.trimmed(), Qt::CaseInsensitive) != 0)
        return {};
    return m.captured(2).toLower();
}

SortPlan planSort(const QString& recordSource, const QString& controlSource,
                  const QList<Value>& values, bool expression, const QString& tag,
                  const QString& order) {
    SortPlan plan;
    plan.alias = sourceAlias(recordSource);
    plan.tag = tag.trimmed();
    const QString bare = replaceName(controlSource, workCursorName(plan.alias), plan.alias);
    if (!order.trimmed().isEmpty()) {
        plan.selorder = order;
    } else if (expression || controlSource.contains(QLatin1Char('('))) {
        plan.orderColumn = OrderColumn{bare, values};
        // The order names the extra column instead of repeating the expression, so the bound
        // values stay with orderColumn alone.
        plan.selorder = kOrderColumn;
    } else {
        plan.selorder = bare;
    }
    return plan;
}

void setAskNumber(AskNumber ask) { askHook() = std::move(ask); }
const AskNumber& askNumber() { return askHook(); }

NumberQuestion columnOrderQuestion(int position, int columnCount) {
    NumberQuestion q;
    q.defaultValue = Decimal(position);
    q.format = QStringLiteral("N");
    // One '9' per digit of the count: 7 columns give "9", 12 give "99".
    q.inputMask = QString(QString::number(std::max(columnCount, 1)).size(), QLatin1Char('9'));
    q.prompt = kColumnOrderPrompt;
    q.caption = kColumnOrderCaption;
    return q;
}

std::optional<int> columnOrderTarget(const std::optional<Decimal>& answer, int position,
                                     int columnCount) {
    if (!answer || answer->isZero() || columnCount < 1) return std::nullopt;
    int64_t wanted = 0;
    try {
        wanted = answer->toInt64();
    } catch (const DecimalOverflow&) {
        // An answer too big for int64 still has a sign, which picks the nearer end.
        wanted = answer->sign() < 0 ? 1 : columnCount;
    }
    // The clamp needs 1 <= columnCount, which the first test of this function ensures.
    const int target = int(std::clamp<int64_t>(wanted, 1, columnCount));
    if (target == position) return std::nullopt;
    return target;
}

std::vector<int> moveColumn(std::vector<int> order, int from, int to) {
    const int count = int(order.size());
    if (from < 1 || from > count || to < 1 || to > count) return order;
    auto standingAt = [&](int position) {
        return int(std::find(order.begin(), order.end(), position) - order.begin());
    };
    // With order {1,2,3}, from 1 to 3, the first step gives {2,1,3} and the second {3,1,2}.
    int moving = from;
    while (moving != to) {
        const int step = to > moving ? 1 : -1;
        const int mover = standingAt(moving);
        const int neighbour = standingAt(moving + step);
        if (mover >= count || neighbour >= count) break;  // positions with gaps: stop
        order[mover] = moving + step;
        order[neighbour] = moving;
        moving += step;
    }
    return order;
}

}  // namespace zelvar::knih
