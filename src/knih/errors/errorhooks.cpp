/*
 * Holds the default station name and the text rules for alias lists: choosing the list for a
 * failing unit, then cutting it into clean names.
 */
#include "knih/errors/errorhooks.h"

#include "knih/core/appstate.h"

namespace zelvar::knih {

QString ErrorHandlerHooks::stationName() { return appState().zelvar.p_jmenostanice; }

namespace {

// "a.b.click" gives "click"; without a dot, lastIndexOf() returns -1 and the whole unit is kept.
QString methodPart(const QString& unit) { return unit.mid(unit.lastIndexOf(QLatin1Char('.')) + 1); }

}  // namespace

std::optional<QString> pickSqlIndexAliasList(const std::vector<SqlIndexRow>& rows,
                                             const QString& unit) {
    for (const SqlIndexRow& row : rows) {
        if (row.kind == SqlIndexRow::Kind::Window &&
            row.program.trimmed().compare(unit.trimmed(), Qt::CaseInsensitive) == 0) {
            return row.aliaslist;
        }
    }
    // A second pass, so that a window row wins even when a matching class-library row stands
    // before it.
    const QString method = methodPart(unit.trimmed());
    for (const SqlIndexRow& row : rows) {
        if (row.kind == SqlIndexRow::Kind::ClassLibrary &&
            methodPart(row.program.trimmed()).compare(method, Qt::CaseInsensitive) == 0) {
            return row.aliaslist;
        }
    }
    return std::nullopt;
}

QString stripQuotes(const QString& text) {
    // Two characters are required, otherwise a lone quote would count as both ends of a pair.
    if (text.size() >= 2) {
        const QChar first = text.front();
        if ((first == QLatin1Char('\'') || first == QLatin1Char('"')) && text.back() == first) {
            return text.mid(1, text.size() - 2);
        }
    }
    return text;
}

QStringList splitAliasList(const QString& aliaslist) {
    QStringList out;
    for (const QString& entry : aliaslist.split(QLatin1Char(';'))) {
        // Trimmed again because blanks may stand inside the quotes: "' a ';;b" gives "a" and "b".
        const QString alias = stripQuotes(entry.trimmed()).trimmed();
        if (!alias.isEmpty()) out << alias;
    }
    return out;
}

}  // namespace zelvar::knih
