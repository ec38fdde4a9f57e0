// Opening rules of the small shared dialogs: the value input dialogs `input`, `inputrok` and
// `zoommemo`, the report-date dialog `datumsestavy` and the memo viewer `ssmemo`.
#pragma once

#include <QString>
#include <QStringList>

#include "knih/core/date.h"
#include "knih/core/value.h"

namespace zelvar::knih {

inline const QString kInputCaption = QStringLiteral("Zadejte hodnotu");
inline const QString kInputrokLabel = QStringLiteral("Zadejte období");
inline const QString kZoommemoCaption = QStringLiteral("Text ");
inline const QString kDatumsestavyCaption = QStringLiteral("Zadejte datum sestavy");
inline const QString kDatumsestavyKindLabel = QStringLiteral("Pro výběr použít");
inline const QString kSsmemoCaption = QStringLiteral("Text - poznámka");
inline const QString kSsmemoButton = QStringLiteral("Zpět");

// What the box of `input` starts with: the value itself; an empty text, 0 or an empty date
// keep their type; false or a missing value give an empty text.
Value inputInitialValue(const Value& value);

// How `input` grows with its label and box: the window by both, Zpět and Dále move right by
// half of that, the box by as much as the label grew.
struct InputGrowth {
    int window = 0;
    int buttons = 0;
    int box = 0;
};
InputGrowth inputGrowth(int labelGrowth, int boxGrowth);

// The kinds of date a document report can be selected by, numbered from 1.
const QStringList& reportDateKinds();
// The remembered kind when it is one of them, else 1.
int reportDateKind(const Value& remembered);
// The date the report-date dialog opens with: the caller's when it is a non-empty date, else
// today.
Date reportDateAtOpening(const Value& callerDate, const Date& today);

// The memo viewer's caption, and whether it opens as the larger maximisable window.
QString ssmemoCaption(const QString& title);
bool ssmemoLarge(const QString& caption);

}  // namespace zelvar::knih
