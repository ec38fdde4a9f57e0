// The company overview `qvprehled`: this year's, month's and today's invoicing, receivables and
// payables with their overdue part, bank and cash balances, internal payables, revenues and
// costs, orders, the user's open tasks and the tax calendar of the next fourteen days, as an
// HTML page built from the template Data/InitOst/přehled.htm, as the task page alone, or as the
// XML document `ZelvarickyPrehled`. Every figure is one aggregate query with bound values; a
// table the schema does not declare counts as empty. Every text taken from the data is
// HTML-escaped, so nothing a user typed becomes markup. The page is written to the per-user
// temporary folder (helppane.h overviewFilePath), never to the shared data folder.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QUrl>
#include <functional>
#include <optional>
#include <vector>

#include "knih/core/decimal.h"

namespace zelvar::knih {
class DataSet;
}

namespace zelvar::shell::panes {

inline const QString kTextGenerating = QStringLiteral("Čekejte, prosím, generuji sestavu...");
inline const QString kTextNoTasksRight =
    QStringLiteral("Bohužel nemáte definováno přístupové právo pro zobrazení tohoto přehledu.");
inline const QString kTitleOverview = QStringLiteral("Vededizavi přehled");
inline const QString kTitleTasks = QStringLiteral("Úkoly");

// The company identification settings `uzivatel` of the company folder.
struct CompanyIdentity {
    bool exists = false;
    QString nazev;     // p_adresa1u
    QString ico;       // p_icou
    QString dic;       // p_dicu
    QString ucet;      // p_cisuctuu
    QString kodBanky;  // p_kodbankyu
};
CompanyIdentity readCompanyIdentity(const QString& companyDir);

// What the overview asks of other areas; unset members take the defaults (the access service
// over the overview's set, the identification file of the open company, the ledger
// parameters of `puparametry`).
struct OverviewSources {
    // `useraccess` of the agenda ("ucetnictvi", "banka", "pokladna") without a message.
    std::function<bool(const QString& agenda)> canSee;
    // The one bank or cash book the user is limited to in that agenda, if any.
    std::function<std::optional<knih::Decimal>(const QString& agenda)> bookLimit;
    std::function<CompanyIdentity()> identity;
    // A parameter of `puparametry` (pf_Vynosy, pf_Naklady) with its default.
    std::function<QString(const QString& variable, const QString& defaultValue)> puparametr;
};

enum class OverviewMode { Prehled, Ukoly, Xml };
// "PREHLED", "UKOLY", "TRESMONA_XML" (any case); anything else is the overview.
OverviewMode overviewMode(const QString& text);

struct OverviewRequest {
    OverviewMode mode = OverviewMode::Prehled;
    bool nomessage = false;  // automatic run
    QString p_heslo;         // logged-in user's key, empty without users
    QString station;         // p_jmenostanice
    QString p_infoplocha;    // the help pane's mode before the run
    QString templatePath;    // empty: <program>/Data/InitOst/přehled.htm
    QString outputPath;      // empty: overviewFilePath(station)
};

struct OverviewResult {
    bool written = false;  // the page was written (or, in the XML mode, the XML made)
    QString file;
    QUrl url;            // file:/// URL of the page for the help pane
    QString title;       // the pane's heading
    QString infoplocha;  // the pane's mode after the run
    QString xml;         // the XML mode's document
    QString html;        // the page as written
};

// Czech month name in the nominative, lower case ("leden" ... "prosinec").
QString getmonthname(const QDate& date);
// "neděle", "pondělí", ... "sobota".
QString weekdayName(const QDate& date);
// "<b>1 234,50 Kč</b>", or "<b>12,00 EUR</b>" with a currency code.
QString overviewAmount(const knih::Decimal& amount, const QString& currency = {});
// & < > " ' and braces as character references.
QString htmlEscape(const QString& text);

class Qvprehled {
public:
    explicit Qvprehled(knih::DataSet& set, OverviewSources sources = {});

    // Builds the page (or the XML) as the request says. Nothing happens without the template.
    OverviewResult run(const OverviewRequest& request);

private:
    struct Impl;
    knih::DataSet& set_;
    OverviewSources sources_;
};

}  // namespace zelvar::shell::panes
