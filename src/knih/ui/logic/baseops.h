// Small operations every window shares that need no widget: the agenda-letter test
// `messageplus`, the address of a law in the public law collection (`sbirkazakonu`) and the
// user's plug-in programs offered in a window's menu (`definicemenuexterniprocedury`).
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "knih/settings/variables.h"

namespace zelvar::knih {

// True when any character of the trimmed letters is one of the company's agenda letters.
bool messageplus(const QString& letters, const QString& firmoduly);

// Base address of the law-collection web site unless the configuration names another.
inline const QString kLawCollectionBase = QStringLiteral("https://www.zakonyprolidi.cz");

// "235/2004" → base + "/cs/2004-235"; "235/2004/#cast1-hlava2-dil3" → base +
// "/cs/2004-235?text=#cast1-hlava2-dil3"; no reference → the base alone. Number and year must
// be digits, otherwise the home page is given; the section is percent-encoded except for "#"
// and the characters a URL leaves as they are, so a reference can only name a page of the site.
QString sbirkazakonuAddress(const QString& base, const QString& reference);

// Item numbers of the plug-in menu: the separator line and the first program.
inline constexpr int kPluginSeparatorItem = 100;
inline constexpr int kPluginFirstItem = 101;

struct PluginMenuItem {
    int item = 0;     // 101, 102, ...
    QString prompt;   // "Prehled" for exm_prehled
    QString program;  // full path of the program file
};

// The plug-in folder Externi/<module>/<button> below the program folder; empty when the module
// or the button is not a single plain folder name (no separators, not "." or "..").
QString pluginFolder(const QString& programDir, const QString& module, const QString& button);

// "exm_prehled.sh" → "Prehled": the name without its extension and the leading "exm_", in
// lower case with the first letter in upper case.
QString pluginPrompt(const QString& fileName);

// The program files of the folder whose names begin with "exm_" (any letter case): regular,
// executable files lying in the folder itself (no links), in name order (any letter case), numbered
// from 101.
std::vector<PluginMenuItem> pluginMenuItems(const QString& folder);

// `identifikacepobocka`: the branch row found by the workstation's branch code and the seller
// row found by the document's issuer, as far as the data layer found them.
struct BranchContacts {
    QString adresa2, adresa3, adresa4, psc, telefon, fax, mobil, mail, www;
};
struct SellerContacts {
    QString telefon, mail;
};

// "11000" → "110 00"; a code that is not five digits stays as it is, trimmed.
QString pscText(const QString& psc);

// Each non-empty, trimmed branch field replaces its company identification print variable
// (`p_adresa2u` ... `p_wwwu`, the post code as "999 99"); then the issuer's non-empty phone and
// mail replace `p_telefonu` and `p_mailu`. The company name `p_adresa1u` is never touched.
void applyBranchIdentification(VariableSet& printVariables,
                               const std::optional<BranchContacts>& branch,
                               const std::optional<SellerContacts>& seller);

// `kontrolaguid`: a local table whose rows need keys of their own.
class GuidRepairTable {
public:
    virtual ~GuidRepairTable() = default;
    virtual bool hasGuidField() const = 0;           // a text field `guid`
    virtual std::vector<QString> guids() const = 0;  // one per row, in row order
    virtual void setGuid(int row, const QString& guid) = 0;
    virtual void commit() = 0;  // commits the buffered changes; throws
};

inline const QString kGuidRepairNotice =
    QStringLiteral("Čekejte, prosím, přiděluji položkám jedinečný klíč...");

// Rows whose `guid` is blank or held by another row too.
std::vector<int> rowsNeedingNewGuid(const std::vector<QString>& guids);

// Gives each of those rows a new GUID of its own, showing the wait notice while it works, and
// commits the table. Does nothing in SQL mode or without a `guid` field. Returns the number of
// rows that got a new key.
int repairGuids(GuidRepairTable& table, bool sqlMode, const std::function<QString()>& newGuid);

}  // namespace zelvar::knih
