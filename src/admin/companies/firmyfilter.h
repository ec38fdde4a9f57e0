// The company list's filter `firmyf` as structured choices (which conditions are on, their
// inputs and negations), the condition they give, and the list's and the dialog's settings of
// this workstation in Data (`firmy`, `firmyf`).
#pragma once

#include <QString>

#include "knih/conditions/condition.h"

namespace zelvar::admin {

inline const QString kTextTrvaleZap = QStringLiteral(
    "Nastavili jste trvalé zobrazení filtrovaného seznamu agend.\nPo vstupu do seznamu agend "
    "budou zobrazeny pouze agendy vyhovující zvolenému filtru.");

struct FirmyFilter {
    bool cisloOn = false, cisloNeg = false;
    int cisloOd = 0, cisloDo = 0;
    bool nazevOn = false, nazevNeg = false;
    QString nazev;
    bool obdobiOn = false, obdobiNeg = false;
    int obdobiOd = 0, obdobiDo = 0;
    bool archivaceOn = false, archivaceNeg = false;
    int archivaceEntry = 1;  // 0 "…zálohovat", 1 "…nezálohovat"
    bool typOn = false, typNeg = false;
    int typEntry = 0;  // "Daňová evidence", "Podvojné účetnictví", "Bez účetnictví"
    bool aktualizaceOn = false, aktualizaceNeg = false;
    int aktualizaceEntry = 0;  // 0 "Při každém upgrade programu", 1 "Pouze při vstupu do agendy"
    bool trvale = false;       // "Trvale zap."

    // The ticked conditions joined by "and" in the dialog's order; none ticked: no condition.
    knih::Condition condition() const;

    // Leaving an "Od" box: an empty "Do" takes its value.
    static void leaveOd(int od, int& doValue) {
        if (doValue == 0) doValue = od;
    }

    // The dialog's values of this workstation (Data/firmyf.<workstation>).
    static FirmyFilter load();
    void save() const;
};

// The list's settings of this workstation (Data/firmy.<workstation>).
struct FirmySettings {
    int hledsel = 1;  // 1 number, 2 name
    QString selorder = QStringLiteral("cislo");
    knih::Condition selfilter;
    bool permanentfilter = false;

    static FirmySettings load();
    void save() const;
};

}  // namespace zelvar::admin
