// The data update of a company that still awaits it after a new program version
// (`firmyaktualizace`), under the company lock of this workstation, and the update of all
// companies the register list shows.
#pragma once

#include <QString>
#include <functional>
#include <vector>

#include "admin/companies/companyhooks.h"
#include "admin/companies/companyregister.h"

namespace zelvar::admin {

inline const QString kTextAktualizaceDotaz = QStringLiteral(
    "Vybrali jste agendu, ve které nebyla provedena po instalaci nové verze programu "
    "aktualizace dat.\n(Způsob aktualizace agendy nastavíte v seznamu firem volbou "
    "\"Aktualizace\").\nPřejete si provést tuto aktualizaci a vstup do agendy?");
inline const QString kTextAktualizaceVsech =
    QStringLiteral("Opravdu si přejete aktualizovat všechny zobrazené agendy?");
inline const QString kTextVseAktualizovano =
    QStringLiteral("V aktuálním seznamu již byly všechny agendy dříve aktualizované.");
inline const QString kModeNoMessage = QStringLiteral("NO_MESSAGE");

// True when the folder of company `cislo` holds the marker LblUpdateAgenda.
bool awaitsUpdate(int cislo);

// `firmyaktualizace` (number, name, mode): the caller's `p_ok` — false when the question was
// declined, the lock refused or the update failed. The lock is released whatever happens.
bool firmyaktualizace(int cislo, const QString& nazev, const QString& mode = {},
                      CompanySwitchHooks& hooks = companyHooks());

// "Aktualizace všech zobrazených agend" over `shown`; the number of companies updated, -1
// when declined. SQL mode connects to each company in turn and back to the current one.
// `caption` receives the window caption while a company is updated (empty: restore).
int aktualizaceVsech(const std::vector<CompanyRow>& shown,
                     CompanySwitchHooks& hooks = companyHooks(),
                     const std::function<void(const QString&)>& caption = {});

}  // namespace zelvar::admin
