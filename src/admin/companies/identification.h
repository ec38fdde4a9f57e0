// The company identification record `uzivatel`: the company settings file `uzivatel.mem` of
// the company folder (name, address, IČO, DIČ, VAT payer, contacts, bank, register entry,
// GLN, subject GUID, logo), this workstation's branch `pm_pobocka` in its own `uzivatel` file,
// the company-wide copy in `Parametry` (user "", module "uzivatel"), the subject GUID shared by
// companies of one IČO and DIČ (re-keying `firmy` and `zarizeni`), and the checks of IČO and
// IBAN, which only warn.
#pragma once

#include <QString>
#include <optional>
#include <vector>

#include "admin/companies/companyhooks.h"

namespace zelvar::admin {

inline const QString kLogoExtensions = QStringLiteral("png;jpg;gif;bmp;gif;ico;tif");
inline const QString kTextLogoPripona = QStringLiteral("Zvolte cestu k souboru s příponou ");
inline const QString kTextLogoMimo = QStringLiteral(
    "Logo doporučujeme uložit přímo do sdílené složky s programem Zelvar z důvodů jeho "
    "dostupnosti po síti.");
inline const QString kTextZrusitLogo = QStringLiteral("Přejete si zrušit odkaz na logo?");
inline const QString kTextIcoChybne =
    QStringLiteral("Zadané IČ neodpovídá kontrolnímu součtu, zkontrolujte jej prosím.");
inline const QString kTextIbanChybny =
    QStringLiteral("Zadaný IBAN neodpovídá kontrolnímu součtu, zkontrolujte jej prosím.");

// The values of the record; each is stored as p_<name>u (p_adresa1u ...).
struct Identifikace {
    QString adresa1, adresa2, adresa3, psc, adresa4, ico, dic;
    bool platce = true;  // p_dphu: "Plátce DPH"
    QString telefon, fax, mobil, mail, www, datovaschranka;
    QString nazbanky, cisuctu, kodbanky, iban, bic;
    QString registr1, registr2, gln, guid;
    QString logocesta;
};

// IČO: eight digits whose weighted sum (8..2) gives the last digit by mod 11; empty is not
// checked. IBAN: the ISO 13616 mod-97 check of the letters and digits.
bool icoValid(const QString& ico);
bool ibanValid(const QString& iban);

// Reads the record of company `cislo` (empty values and a VAT payer when it has none).
Identifikace readIdentifikace(int cislo);
bool hasIdentifikace(int cislo);

class IdentifikaceLogic {
public:
    explicit IdentifikaceLogic(CompanySwitchHooks& hooks = companyHooks());

    // Opening steps: fresh GUID, defaults, the company file, the branch, the company-wide
    // copy when the file is missing.
    void open();
    Identifikace values;
    QString pobocka;  // this workstation's branch
    bool fileExisted() const { return existed_; }

    // "Uložit": re-derives the subject when the DIČ (or with portable terminals the IČO)
    // changed, stores the logo path, sets gf_platce and g_firnazev, writes the company file,
    // the branch and the company-wide copy; warns (without refusing) on a bad IČO or IBAN.
    // False when a file could not be written (said in the message).
    bool ulozit();

    // The logo picked in the file dialog: refused (message) for another extension.
    bool chooseLogo(const QString& path);
    // "X": asks and clears.
    void zrusitLogo();
    // The picture the page shows: the logo, else Logom.bmp, else Logov.bmp of the company.
    QString logoPreview() const;

    // A row of the company's bank-account list chosen in the picker.
    void takeBank(const QString& nazev, const QString& cislouctu, const QString& kodbanky,
                  const QString& iban, const QString& bic);

private:
    void rederiveSubject();

    CompanySwitchHooks& hooks_;
    bool existed_ = false;
    QString icoRead_, dicRead_;
};

// "INITULOZ": loads and saves at once without a window.
bool identifikaceInituloz(CompanySwitchHooks& hooks = companyHooks());

}  // namespace zelvar::admin
