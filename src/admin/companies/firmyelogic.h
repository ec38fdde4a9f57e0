// The company editor `firmye` without a window: the number of a new company or copy, the
// name of a year-transfer copy, the type list, the number check, the save that builds the
// company folder (templates of Data/Init, a copy of the source folder, or the data update of
// data found there; in SQL mode the server database), and the deletion of a company.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "admin/companies/companyhooks.h"
#include "admin/companies/companyregister.h"

namespace zelvar::admin {

inline const QString kTextZadejtePoradi = QStringLiteral("Zadejte pořadí firmy");
inline const QString kTextCekejteDefinuji = QStringLiteral("Čekejte, definuji novou firmu...");
inline const QString kTextStarsiData =
    QStringLiteral("Program nalezl v založené firmě starší data a provede jejich aktualizaci");
inline const QString kTextSlozkaObsazena = QStringLiteral(
    "Složka nové firmy již obsahuje soubory. Bez jejich aktualizace je program nepřepíše, firma "
    "nebyla založena.");
inline const QString kTextDuplicitniZadani =
    QStringLiteral("Vymazat ze seznamu duplicitní zadání čísla agendy?");
inline const QString kTextAgendu1 = QStringLiteral("Agendu číslo 1 nelze zrušit");
inline const QString kTextAktualniAgendu = QStringLiteral("Aktuálně zvolenou agendu nelze zrušit");
inline const QString kTitleRuseni = QStringLiteral(" Rušení firmy");
inline const QString kTextBezPrava = QStringLiteral("Nemáte právo spravovat firmu číslo %1.");
inline const QString kMarkerPuvykazy2018 = QStringLiteral("LblPuvykazy_PlnyRozsah_2018");
inline const QString kMarkerLocalCopy = QStringLiteral("AppLocalSessionCopyAgenda");

// The type list's entries and codes.
inline const QStringList kTypyAgendy{QStringLiteral("Daňová evidence"), QStringLiteral("Podvojné"),
                                     QStringLiteral("Bez účetnictví")};
QString typucOfEntry(int entry);  // 0-based entry -> "J", "P", "N"
int entryOfTypuc(const QString& typuc);

// The lowest unused number whose predecessor is used, above the lowest number in use
// (company 1 present: the first gap above 1).
int newCompanyNumber(const std::vector<int>& used);
// The first free number above `source` (above 9999 for a source above 9999).
int copyCompanyNumber(const std::vector<int>& used, int source);
// The name of a year-transfer copy: every four-digit occurrence of `year` becomes year + 1.
QString prevodName(const QString& name, int year);

enum class FirmyeAction { New, Cop, Edi, CopPrevod };
// "NEW", "COP", "EDI", "COP_PREVOD" in any case; nullopt for anything else.
std::optional<FirmyeAction> firmyeAction(const QString& action);

class FirmyeLogic {
public:
    FirmyeLogic(CompanyRegister& reg, FirmyeAction action, int year = 0,
                CompanySwitchHooks& hooks = companyHooks());

    // Opens on the register row `sourceId` (the row the list stands on): appends the new row
    // for a new company or copy, or stands on it for editing.
    knih::DbError open(qint64 sourceId);

    FirmyeAction action() const { return action_; }
    bool isCopy() const { return copy_; }
    bool isNew() const { return action_ != FirmyeAction::Edi; }
    int sourceNumber() const { return source_.cislo; }

    // The controls.
    int cislo = 0;
    QString nazev;
    int typEntry = 0;  // 0-based in typeEntries()
    bool zalohovat = true;
    bool aktualizace = true;
    int obdobi = 0;
    knih::Date datZalohy;

    QStringList typeEntries() const { return typeEntries_; }
    bool typeEnabled() const { return typeEnabled_; }
    bool cisloEnabled() const { return action_ != FirmyeAction::Edi; }
    bool dalsiEnabled() const { return action_ != FirmyeAction::CopPrevod; }
    QString nameCaption() const;

    // Leaving the number box: false (after the message) when it is 0 or another company's;
    // the box then returns to `before`.
    bool validateCislo(int entered, int before);

    // "Uložit": saves the row and builds the company; false keeps the window open.
    bool ulozit();
    // "Zpět": discards the unsaved row and returns the register to the source row.
    void zpet();

    // The window's caption while the company is built (empty: restore).
    std::function<void(const QString&)> caption;

private:
    knih::Cursor& row();
    bool build();
    bool buildLocal(bool update);

    CompanyRegister& reg_;
    FirmyeAction action_;
    int year_;
    CompanySwitchHooks& hooks_;
    bool copy_ = false;
    CompanyRow source_;
    qint64 rowId_ = 0;
    QStringList typeEntries_ = kTypyAgendy;
    QStringList typeCodes_{QStringLiteral("J"), QStringLiteral("P"), QStringLiteral("N")};
    bool typeEnabled_ = true;
};

// Deletion from the register list of row `id`; true when anything was deleted.
bool vymazatFirmu(CompanyRegister& reg, qint64 id, CompanySwitchHooks& hooks = companyHooks());

}  // namespace zelvar::admin
