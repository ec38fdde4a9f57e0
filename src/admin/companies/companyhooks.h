// What the company windows need of the main window, the login and the workstation registry,
// the data update and the SQL setup. The program installs an implementation over those
// services (`setCompanyHooks`); tests install fakes. Every call is synchronous.
#pragma once

#include <QString>
#include <memory>

namespace zelvar::admin {

class CompanySwitchHooks {
public:
    virtual ~CompanySwitchHooks() = default;

    // How many windows of the program other than the company list are open in the main window.
    virtual int otherWindowsOpen() const = 0;
    // The main window's `p_username_agenda`: a comma list of company numbers, "ALL", "NONE" or
    // empty.
    virtual QString usernameAgenda() const = 0;

    // `heslotest` of the main window: makes company `cislo` current for its duration and runs
    // its login; false when the login was cancelled.
    virtual bool heslotest(int cislo) = 0;
    // `stanicetest` with `action` ("start", "setzamek", "resetzamek"), this workstation's name
    // and company `cislo`; true when the workstation was refused (the check told the user why).
    virtual bool stanicetest(const QString& action, int cislo) = 0;
    // The main window's part of a switch to `cislo` (already in `gs_firma`): clear the active
    // desktop and help page, set `p_deffirmu`, save its settings; with
    // `repeatFirstActivation` also set `p_aktivace` and start the reminder timer.
    virtual void companyChosen(int cislo, bool repeatFirstActivation) = 0;

    // The company-management right ("agendy", "Správa firem") of the logged-in user in
    // company `cislo`.
    virtual bool spravaAgend(int cislo) = 0;

    // `proc_aktudata` over the company folder `folder` (the default template); false when its
    // status came back "FAIL" (it told the user why).
    virtual bool aktudata(const QString& folder, const QString& name) = 0;
    // `PUParametry` with "INIT_VYKAZY_<cislo>": the statements of a new double-entry company.
    virtual void initVykazy(int cislo) = 0;
    // SQL mode: the SQL setup window in `mode` ("COPY_DATABASE_AGENDA<a>_TO_AGENDA<b>",
    // "DROP_DATABASE_AGENDA<n>", "SETCONNECTION_ZELVAR_SQL"); false when it failed (it told the
    // user why).
    virtual bool sqlNastaveni(const QString& mode) = 0;

    // The setting `g_prenosnyterminalstanic`: portable data terminals in use.
    virtual int prenosnyTerminalStanic() const { return 0; }
    // The main window's `nastavsubjekt()`: rebuild its subject from the saved identification.
    virtual void nastavsubjekt() {}
};

// The hooks the windows use; until installed, `defaultCompanyHooks()` (no other windows, no
// restriction, every login and lock granted, the right read from `pristupy`, no data update).
void setCompanyHooks(std::shared_ptr<CompanySwitchHooks> hooks);
CompanySwitchHooks& companyHooks();

// The company-management right read from `pristupy` of company `cislo`: granted when the
// company has no administrator (a right `p0` of full access) or when the logged-in user's row
// (`p_heslo`, the row's guid) has a right `p4` other than none.
bool spravaAgendFromPristupy(int cislo);

}  // namespace zelvar::admin
