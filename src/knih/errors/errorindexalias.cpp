#include "knih/errors/errorindexalias.h"

#include "knih/errors/errorhooks.h"

namespace zelvar::knih {

namespace {

// The argument of a search at index `wanted` (0 = the key), found by walking the argument list
// from just behind its opening bracket; commas and brackets inside quoted texts do not count.
// Empty when the list ends before that argument.
QString argumentAt(const QString& text, qsizetype start, int wanted) {
    int level = 1;
    int index = 0;
    QChar quote;
    QString current;
    for (qsizetype i = start; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
            if (index == wanted) current += c;
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
        } else if (c == QLatin1Char('(')) {
            ++level;
        } else if (c == QLatin1Char(')')) {
            if (--level == 0) break;
        } else if (c == QLatin1Char(',') && level == 1) {
            if (index == wanted) break;
            ++index;
            continue;
        }
        if (index == wanted) current += c;
    }
    return index == wanted ? current.trimmed() : QString();
}

QStringList rawAliases(const QString& lower) {
    QStringList found;
    const QString seek = QStringLiteral("seek(");
    const QString indexSeek = QStringLiteral("indexseek(");
    for (qsizetype at = lower.indexOf(seek); at >= 0; at = lower.indexOf(seek, at + 1)) {
        const bool lookup = at >= 5 && lower.mid(at - 5, indexSeek.size()) == indexSeek;
        found << argumentAt(lower, at + seek.size(), lookup ? 2 : 1);
    }
    const QString setOrder = QStringLiteral("set order to ");
    const QString in = QStringLiteral(" in ");
    for (qsizetype at = lower.indexOf(setOrder); at >= 0; at = lower.indexOf(setOrder, at + 1)) {
        // The clause belongs to its own line: an " in " of a later command is not its alias.
        const qsizetype from = at + setOrder.size();
        qsizetype lineEnd = lower.indexOf(QLatin1Char('\n'), from);
        if (lineEnd < 0) lineEnd = lower.size();
        const qsizetype inAt = lower.indexOf(in, from);
        QString alias;
        if (inAt >= 0 && inAt < lineEnd) {
            qsizetype i = inAt + in.size();
            while (i < lineEnd && lower.at(i).isSpace()) ++i;
            const qsizetype begin = i;
            while (i < lineEnd && !lower.at(i).isSpace()) ++i;
            alias = lower.mid(begin, i - begin);
        }
        found << alias;
    }
    return found;
}

}  // namespace

QStringList ErrorIndexAliasList(const QString& text, ErrorHandlerHooks& hooks) {
    QStringList aliases;
    for (const QString& raw : rawAliases(text.toLower())) {
        const QString name = stripQuotes(raw).trimmed();
        aliases << (name.isEmpty() ? hooks.currentAlias() : hooks.resolveAlias(name));
    }
    return aliases;
}

void ErrorIndexAlias(const QString& text, ErrorHandlerHooks& hooks) {
    for (const QString& alias : ErrorIndexAliasList(text, hooks)) {
        if (!alias.isEmpty()) hooks.buildViewIndexes(alias);
    }
}

}  // namespace zelvar::knih
