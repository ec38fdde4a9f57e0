// Answer documents of the automation API: an XML declaration (version 1.0, UTF-8) and the root
// `Result` with `status` "success" or "failed"; a failed answer carries the reason in `Error`.
#pragma once

#include <QString>

namespace zelvar::knih::api {

inline const QString kErrorApi = QStringLiteral("API error");
inline const QString kErrorInvalidMethod = QStringLiteral("Invalid method name");

// Refusals of the access checks and of the methods.
inline const QString kErrorDisabled =
    QStringLiteral("Automatizační rozhraní není povoleno (Data/ApiConfig.xml, prvek enabled).");
inline const QString kErrorTooLarge = QStringLiteral("Požadavek je větší než povolený 1 MB.");
inline const QString kErrorAgenda = QStringLiteral("Agenda není číslo existující firmy.");
inline const QString kErrorCredentials = QStringLiteral("Neplatný uživatel nebo klíč API.");
inline const QString kErrorRightAddressBook =
    QStringLiteral("Uživatel nemá právo exportovat adresář.");
inline const QString kErrorRightReceivedInvoices =
    QStringLiteral("Uživatel nemá právo přidávat přijaté faktury.");
inline const QString kErrorIsdocUnavailable = QStringLiteral(
    "Import faktury ISDOC zatím není k dispozici: evidence přijatých faktur v programu ještě "
    "neexistuje. Nic nebylo importováno.");
inline const QString kErrorReadFailed = QStringLiteral("Data agendy nelze načíst: ");

// The failed answer with `reason`; lines separated by carriage return and line feed.
QString failedAnswer(const QString& reason = kErrorApi);

}  // namespace zelvar::knih::api
