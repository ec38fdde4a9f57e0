// What the filing dialogs for the tax portal and the social-security e-portal compute without a
// window: the street split of the company address, the hand-over of the dialog's values to the
// host's print and export code, the taxpayer record `VetaP`, month names, the file names of
// filings, the multipart body of the web form filler and the portal addresses (settings).
#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>
#include <functional>
#include <optional>

#include "knih/core/value.h"

namespace zelvar::knih {

// The company identification as the dialogs prefill from it.
struct FilingIdentity {
    QString dic;
    QString ico;
    QString nazev;
    QString ulice1;
    QString ulice2;
    QString psc;
    QString obec;
    QString datovaSchranka;
    QString ucet;
    QString banka;
};
// The source of the open company's identification; empty function or nullopt: none exists.
using FilingIdentitySource = std::function<std::optional<FilingIdentity>()>;
FilingIdentitySource& filingIdentitySource();

// The street of an address line and its house number: L is the length of the line without its
// digits, "/" and trailing blanks; the street is its first L characters, the house number the
// rest, trimmed, split at "/" into the descriptive and the orientation number.
struct StreetParts {
    QString ulice;
    QString cisloDomu;
    QString cisloPopisne;
    QString cisloOrientacni;
};
StreetParts splitStreet(const QString& line);
// The second address line when filled, else the first.
QString streetLine(const FilingIdentity& id);

// "leden" .. "prosinec" (trimmed, any case) as "1" .. "12"; empty for any other text.
QString exportxmlmesic(const QString& monthName);

// The hand-over variables of the tax-portal dialog: `values` holds one `p_` entry per value
// control (list values as item numbers); the codes of the three lists replace their numbers
// and the composed names and addresses are added.
void composeTaxHandover(QMap<QString, Value>& p);

// The attributes of `VetaP` in their order, with their values from the hand-over.
QList<QPair<QString, QString>> vetaPAttributes(const QMap<QString, Value>& p);

// The filing's file name for the form filler: caption, blank, company, ".xml", with every
// character outside the Czech letters, digits and " ._-" dropped.
QString fillerFileName(const QString& caption, const QString& company);
// A path of the source documents keeps only these characters and backslashes too.
QString keepFileNameCharacters(const QString& text, const QString& alsoAllowed = {});

// The filing with the namespace put first into the start tag of its root `Pisemnost`.
QString insertRootNamespace(const QString& xml, const QString& ns);
// The multipart body the web form filler reads: one part "file-upload", "file.xml", text/xml.
QByteArray webFillerBody(const QString& xml);
inline const QByteArray kWebFillerContentType =
    "multipart/form-data; Charset=utf-8; boundary=Boundary";

// Base addresses of the portals, settings of the configuration file with secure defaults.
struct PortalAddresses {
    QString epo = QStringLiteral("https://adisspr.mfcr.cz");
    QString webFiller = QStringLiteral("https://formserver.602.cz");
    QString fillerMaker = QStringLiteral("https://www.602.cz");
    QString cssz = QStringLiteral("https://eportal.cssz.cz");
    static PortalAddresses fromSettings();
};

// The tax portal's page after a saved filing: the EPO2 form of the one-stop-shop returns, the
// loading page for every other host.
QString taxPortalPage(const PortalAddresses& a, const QString& hostWindow, const QString& xmlName);

}  // namespace zelvar::knih
