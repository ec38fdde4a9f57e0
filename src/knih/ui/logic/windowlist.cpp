/*
 * Keeps the names of the open windows in the application state and works out trace text, a reorder
 * decision and a refresh alias, without touching a widget. Names and count are separate fields, so
 * removal and the reorder check look no further than the smaller of count and list size. The last
 * counted entry is the window expected on top, which makes the order of adding matter.
 */
#include "knih/ui/logic/windowlist.h"

#include <algorithm>

#include "knih/core/date.h"

namespace zelvar::knih {

void screenformsAdd(AppState& state, const QString& name) {
    // Trimming first drops the placeholder: adding "faktury" to the one empty element at count 0
    // leaves the name at index 0 with count 1.
    QStringList& forms = state.g_screenforms;
    // The list holds exactly `count` entries, or one empty element at count 0.
    while (forms.size() > state.g_screenformcount && state.g_screenformcount >= 0)
        forms.removeLast();
    // A negative count skips the trimming, which would otherwise run on past an empty list.
    if (state.g_screenformcount < 0) state.g_screenformcount = 0;
    forms.append(name);
    ++state.g_screenformcount;
}

bool screenformsRemove(AppState& state, const QString& name) {
    QStringList& forms = state.g_screenforms;
    const int count = std::min<int>(state.g_screenformcount, forms.size());
    // Searching from the end takes off the latest of several equal names: in a, b, a it is index
    // 2. The comparison is case-sensitive.
    for (int i = count - 1; i >= 0; --i) {
        if (forms.at(i) != name) continue;
        forms.removeAt(i);
        --state.g_screenformcount;
        if (state.g_screenformcount <= 0) {
            state.g_screenformcount = 0;
            forms = QStringList{QString()};
        }
        return true;
    }
    return false;
}

QString traceLine(const QDateTime& time, const QString& windowName, const QString& suffix) {
    return timeText(time) + QLatin1Char(' ') + windowName + QLatin1Char('.') + suffix +
           QStringLiteral("\r\n");
}

QString destroyTraceLine(const QDateTime& time, const QString& windowName,
                         const DestroyTraceInfo& info) {
    QString line = timeText(time) + QLatin1Char(' ') + windowName + QStringLiteral(".Destroy");
    if (info.recno) line += QStringLiteral("/n:") + QString::number(*info.recno);
    if (info.radek) line += QStringLiteral("/r:") + info.radek->toString();
    if (info.klic) line += QStringLiteral("/k:") + info.klic->trimmed();
    return line + QStringLiteral("\r\n");
}

void appendTrace(AppState& state, const QString& line) {
    // Empty text means the trace is off, so this function never starts one.
    if (!state.zelvar.p_errorlog.isEmpty()) state.zelvar.p_errorlog += line;
}

bool formscontrolNeedsReorder(const AppState& state, const QString& frontmostName,
                              bool behindFrontmostIsModal) {
    const int count = std::min<int>(state.g_screenformcount, state.g_screenforms.size());
    if (count < 1) return false;
    if (frontmostName == state.g_screenforms.at(count - 1)) return false;
    return behindFrontmostIsModal;
}

bool closeRequeryExempt(const QString& windowName) {
    static const QStringList exempt{
        QStringLiteral("faktury"), QStringLiteral("objednavky"), QStringLiteral("skldoklady"),
        QStringLiteral("katalog"), QStringLiteral("adresy"),     QStringLiteral("tresmonaadresy"),
    };
    return exempt.contains(windowName, Qt::CaseInsensitive);
}

QString closeRequeryAlias(const QString& windowName, const QString& recordSource,
                          const std::vector<QStringList>& noRequeryLists) {
    if (closeRequeryExempt(windowName)) return {};
    QString alias = recordSource.trimmed();
    // The prefix goes before the rename, so "c_pdpocatv" also ends as "pdnazpoc", and the
    // no-requery lists are checked against that final name.
    if (alias.startsWith(QLatin1String("c_"), Qt::CaseInsensitive)) alias = alias.mid(2);
    if (alias.compare(QLatin1String("pdpocatv"), Qt::CaseInsensitive) == 0)
        alias = QStringLiteral("pdnazpoc");
    if (alias.isEmpty()) return {};
    for (const QStringList& list : noRequeryLists) {
        if (list.contains(alias, Qt::CaseInsensitive)) return {};
    }
    return alias;
}

}  // namespace zelvar::knih
