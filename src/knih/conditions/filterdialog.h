// The filter dialogs of the lists. A dialog names its controls by condition {x}: `Chb{x}0` the
// condition is on, `Chb{x}9` it is negated, `Txt{x}` a single value, `Txt{x}1` / `Txt{x}2` a
// range, `Spi{x}`, `Spi{x}1`, `Spi{x}2` spinners, `Cob{x}` a choice, `Edt{x}` a long value and
// `Cmd{x}`, `Cmd{x}1`, `Cmd{x}2` the buttons opening a picker (the cash book: `ChbDatum0`,
// `TxtDatum1`, `TxtDatum2`, `CmdDatum1`, `CmdDatum2`, `ChbDatum9`). It saves its controls with
// `savevariables` under the list's name followed by "f", so `ChbDatum0` is kept as `pm_Datum0`.
//
//   filtrrefresh   enables the value controls of each ticked condition and copies a from-value
//                  into an empty to-value
//   filtrunselect  clears every condition
//   filtrnadpis    the stored filter of a list as lines for a report heading
//   filterCondition  the stored filter as a Condition over the list's columns
#pragma once

#include <QString>
#include <vector>

#include "knih/conditions/condition.h"
#include "knih/settings/controls.h"
#include "knih/settings/variables.h"
#include "knih/settings/windowsettings.h"

namespace zelvar::knih {

// For each control lying directly on the dialog: with `control` given, only that one's own
// rule runs (a from-value fills an empty to-value; a check box enables its value controls);
// then every check box enables its `Chb{x}9` exactly while it is enabled and ticked.
void filtrrefresh(SettingsContainer& dialog, const QString& control = {});

// Clears every check box, sets the combo boxes of the first column (left edge under 20) to
// their first entry, then runs filtrrefresh for all controls.
void filtrunselect(SettingsContainer& dialog);

// The lines of the list's stored filter ("Datum: 01.01.2024 až 31.01.2024\n", "Text
// (negace): \"Novák\"\n" ...) for the conditions Datum, Text, Adresa, Prodejce, Sklad,
// Stredisko, Zakazka and Cinnost, each ended by "\n"; "" while `filtrCaption` (the list's
// Filtr button) has no "+" or the settings file `name` (default: the list's name followed by
// "f") does not exist.
QString filtrnadpis(const WindowSettings& list, const QString& filtrCaption,
                    const QString& name = {});

// One condition of a filter dialog: controls {x} = `key`, applied to `field` with `op`: Range
// reads pm_{x}1 and pm_{x}2, the others pm_{x}; `label` names it in captions.
struct FilterField {
    QString key;    // "Datum"
    QString field;  // "dat_vyst"
    ConditionOp op = ConditionOp::Range;
    QString label = {};  // "Datum"; empty = the key
};

// The conditions that are on (pm_{x}0 ticked) joined by "and", each negated by pm_{x}9.
Condition filterCondition(const VariableSet& stored, const std::vector<FilterField>& fields);

}  // namespace zelvar::knih
