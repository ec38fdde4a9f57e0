// The column totals of a list (`sumagrid`): the number of rows and the sum of every numeric
// column over all rows of the list source, shown in one information box.
#pragma once

#include <QString>
#include <vector>

#include "knih/export/listcolumns.h"

namespace zelvar::knih {

inline const QString kTitleSumarizace = QStringLiteral(" Sumarizace položek");
inline const QString kTextNoSums = QStringLiteral("Nejsou položky k sumarizaci");
inline const QString kTextPocetPolozek = QStringLiteral("Počet položek");

struct SumFigure {
    QString name;
    Decimal value;
};

// "Počet položek" and the sum of each column whose value is a number, whose expression holds no
// double quote and whose header is neither "řádek" nor "číselník", in display order.
std::vector<SumFigure> sumagridFigures(const Cursor& source,
                                       const std::vector<ListColumn>& columns);
// A figure as the box shows it: a whole number in groups of three ("1 234"), else with two,
// three or four decimals, the first that shows it exactly (else four, rounded), decimal
// comma; more than eleven whole digits show the mask's asterisks.
QString sumagridNumber(const Decimal& value);
// One line "name: value" per figure that is not zero; "Nejsou položky k sumarizaci" when none.
QString sumagridText(const std::vector<SumFigure>& figures);
// Shows the box (title " Sumarizace položek").
void sumagrid(const Cursor& source, const std::vector<ListColumn>& columns);

}  // namespace zelvar::knih
