// The view parameters of SQL mode: eight pairs of a switch (`p_Doklad0` ... 0 = no
// restriction, 1 = restrict) and a value (`p_Doklad` ..., null while the switch is 0). A fresh
// set has every pair off, the neutral values `g_sqlfiltrvariables` describes; an operation that
// opens or re-runs views starts from a fresh set, sets the pairs it needs and runs its view
// queries with that set. With all pairs off a view returns every row of its table.
//
// What each pair restricts in the view of each table is fixed per table name
// (`viewRestrictions`): "begins with" (the column equals the value followed by any
// characters), "equals", "on or after" for dates, and "year and month as yyyymm begin with".
#pragma once

#include <QString>
#include <QStringList>
#include <array>
#include <vector>

#include "knih/core/value.h"

namespace zelvar::knih {

enum class ViewParam { Doklad, ICO, Datum, Skupina, Klic, Kod, relace, OsCislo };
inline constexpr int kViewParamCount = 8;

class ViewParameters {
public:
    // A fresh set: every switch 0, every value null.
    ViewParameters() = default;

    // Turns the pair's switch to 1 and gives it the value.
    ViewParameters& set(ViewParam param, const Value& value);
    void reset(ViewParam param);
    bool isOn(ViewParam param) const { return pairs_[index(param)].on; }
    const Value& value(ViewParam param) const { return pairs_[index(param)].value; }
    bool anyOn() const;

    // "p_Doklad0" and "p_Doklad".
    static QString switchName(ViewParam param);
    static QString valueName(ViewParam param);

private:
    struct Pair {
        bool on = false;
        Value value;
    };
    static int index(ViewParam p) { return static_cast<int>(p); }
    std::array<Pair, kViewParamCount> pairs_{};
};

enum class ViewMatch {
    BeginsWith,           // column begins with the value
    Equals,               // column equals the value
    OnOrAfter,            // date column on or after the value
    YearMonthBeginsWith,  // year and month of a date column as yyyymm begin with the value
};

struct ViewRestriction {
    QString column;  // lower case
    ViewMatch match;
    ViewParam param;
};

// Restrictions of the view of `table` (any case); empty for tables without any.
const std::vector<ViewRestriction>& viewRestrictions(const QString& table);
// Columns a view's rows are ordered by before `id` (pdkody: by `kod`); empty = by `id`.
QStringList viewOrder(const QString& table);

}  // namespace zelvar::knih
