// The rules of the company list `firmy` without a window: its modes, the Windows user's
// company restriction, the search, the switch of the current company with its refusals, the
// flag actions of "Ostatní", the restore of the register from `Data/Firmy.old` and the print
// table `c_seznam`.
#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "admin/companies/companyhooks.h"
#include "admin/companies/companyregister.h"
#include "knih/conditions/condition.h"
#include "knih/core/value.h"

namespace zelvar::admin {

// Texts of the company list.
inline const QString kTitleVolbaFirmy = QStringLiteral("Volba firmy k účtování");
inline const QString kTextPuvodniFirma =
    QStringLiteral("Vybrali jste původní firmu, ke změně nedošlo.");
inline const QString kTextOstatniUlohy = QStringLiteral(
    "Nemohu vybrat firmu k účtování, dokud nejsou ukončeny ostatní úlohy programu...");
inline const QString kTextNeplatneHeslo =
    QStringLiteral("Nezadali jste platné heslo, ke změně agendy nedošlo.");
inline const QString kTextFirmaUzamcena =
    QStringLiteral("Vybraná firma je uzamčená jiným uživatelem, ke změně agendy nedošlo.");
inline const QString kTextZadnaAgenda =
    QStringLiteral("Bohužel nemáte definován přístup do žádné účetní agendy.");
inline const QString kTitleUpozorneni = QStringLiteral(" Upozornění");
inline const QString kTitleDotaz = QStringLiteral(" Dotaz");
inline const QString kTextZrusitAktualizace = QStringLiteral(
    "Opravdu si přejete u zobrazených agend zrušit nastavení aktualizace dat při každé "
    "přeinstalaci programu (nastavení aktuální agendy zůstane beze změny)?");
inline const QString kTextNastavitZalohovani =
    QStringLiteral("Opravdu nastavit automatické zálohování u zobrazených agend?");
inline const QString kTextZrusitZalohovani =
    QStringLiteral("Opravdu zrušit nastavení automatického zálohování u zobrazených agend?");
inline const QString kTextObnovaSeznamu =
    QStringLiteral("Opravdu si přejete aktualizovat seznam agend?");
inline const QString kMarkerUpdateAgenda = QStringLiteral("LblUpdateAgenda");
inline const QString kFirmyOld = QStringLiteral("Firmy.old");

enum class FirmyMode { Plain, Select, SelectHeslo, SelectCislo, SelectObject, CopPrevod };

// The opening mode: a true logical is "SELECT", a text is compared in upper case, anything
// else (empty, false, null) is the plain register.
FirmyMode firmyMode(const knih::Value& mode);
// Modes whose name begins with "SELECT": modal with "Vybrat".
bool isSelectMode(FirmyMode mode);
// The register and "SELECT" ask for the management right; the other modes hide management.
bool asksManagementRight(FirmyMode mode);

// The Windows user's company restriction: nullopt for no limit (empty or "ALL"), an empty list
// for "NONE", otherwise the numbers of the comma list.
std::optional<std::vector<int>> allowedCompanies(const QString& usernameAgenda);
// The same as a relation condition of the list (none for no limit).
knih::Condition relationFor(const std::optional<std::vector<int>>& allowed);

// The search of the list: kind 1 by number (whole number equal), 2 by name (contains the
// trimmed text, letter case aside). `from` is the row to continue after (0: from the top).
// The id of the row found, nullopt when nothing (more) is found.
std::optional<qint64> findCompany(const std::vector<CompanyRow>& shown, int kind,
                                  const QString& text, qint64 from);

// What "Vybrat" did.
enum class Choice {
    Refused,   // a refusal was shown (or the update declined): the list stays, nothing changed
    Returned,  // picker modes: the chosen number or row goes back to the caller
    Switched,  // the current company is now the chosen one; the list closes
};

class FirmyLogic {
public:
    FirmyLogic(CompanyRegister& reg, FirmyMode mode, CompanySwitchHooks& hooks = companyHooks());

    FirmyMode mode() const { return mode_; }

    // Opening step 5: false (after the message) when the Windows user may enter no company.
    bool openingAllowed();
    knih::Condition relation() const { return relation_; }
    // Whether "Přidat", "Opravit", "Vymazat", "Kopírovat" and "Ostatní" are shown.
    bool managementButtons();

    // The rows the list shows: those meeting the relation and `filter`, by number.
    std::vector<CompanyRow> shownRows(const knih::Condition& filter);
    // Where the list stands on opening: the default number when shown, else the first row.
    std::optional<qint64> initialRow(const std::vector<CompanyRow>& shown, int defaultNumber) const;

    // "Vybrat" on the register row `id`, in the order of the switch protocol.
    Choice vybrat(qint64 id);
    // The row the picker modes return ("SELECT_OBJECT": its guid filled and saved first).
    std::optional<CompanyRow> chosen() const { return chosen_; }

    // "Ostatní": each asks its question; the number of rows changed (-1 declined). Changes are
    // written column by column with the conflict question; `g_selactivate` is set.
    int zrusitAktualizace(const std::vector<CompanyRow>& shown);
    int nastavitZalohovani(const std::vector<CompanyRow>& shown, bool zalohovat);
    // Whether the restore item is offered (local mode, at most one row, Data/Firmy.old exists).
    bool obnovaOffered();
    // The restore of the register from Data/Firmy.old; the rows written (-1 declined/failed).
    int obnovaSeznamu();

    // The print table `c_seznam` (every column of `firmy`) with the shown rows by number,
    // in the register's set.
    knih::Result<knih::Cursor*> tiskSeznam(const std::vector<CompanyRow>& shown);

private:
    int setFlag(const std::vector<CompanyRow>& shown, const QString& field, bool value,
                bool skipCurrent);

    CompanyRegister& reg_;
    FirmyMode mode_;
    CompanySwitchHooks& hooks_;
    std::optional<std::vector<int>> allowed_;
    knih::Condition relation_;
    std::optional<CompanyRow> chosen_;
};

}  // namespace zelvar::admin
