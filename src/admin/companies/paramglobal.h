// `param_global` "Parametry modulů": the agendas posted in batches, kept per company in
// `pm_parametry.001`, and the list `g_onluct` of the document kinds posted at once.
#pragma once

#include <QString>

namespace zelvar::admin {

struct ParamGlobal {
    bool pok = false;  // pm_lucdavpok "   Pokladna"          PO
    bool ban = false;  // pm_lucdavban "   Banka"             BU
    bool ind = false;  // pm_lucdavind "   Interní doklady"   ID
    bool fak = false;  // pm_lucdavfak "   Fakturace"         FV
    bool skl = false;  // pm_lucdavskl "   Sklady"            SK

    // The codes of the unticked boxes in the order PO, BU, ID, FV, SK.
    QString onluct() const;

    // The current company's file (every box unticked when it is missing).
    static ParamGlobal load();
    // Writes the file (throws knih::SettingsWriteError) and sets g_onluct.
    void save() const;
};

// The start value of g_onluct: every kind posted at once.
inline const QString kOnluctAll = QStringLiteral("POBUIDFVSK");

// g_onluct of the process (start value kOnluctAll).
QString& g_onluct();
// At the opening of a company: g_onluct from the company's file, so the choices hold after a
// restart of the program too.
void loadOnluct();

}  // namespace zelvar::admin
