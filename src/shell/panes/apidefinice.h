// The API settings `p_api` of the open company and workstation: the credit check of partners,
// the two cloud services of scanned received invoices and the cloud data-core link, read once
// per company opening from the rows of the company table `Parametry`. Credentials are kept in
// `Parametry` only as text sealed by the secret store (knih/secrets); they are opened into
// `Credential` values, which give their text only through `reveal()` and never appear in a
// description, a trace or a log.
#pragma once

#include <QString>
#include <optional>

namespace zelvar::knih {
class DataSet;
}

namespace zelvar::shell::panes {

// A password, client secret or hash code in memory.
class Credential {
public:
    Credential() = default;
    explicit Credential(QString plain) : plain_(std::move(plain)) {}
    const QString& reveal() const { return plain_; }
    bool isEmpty() const { return plain_.isEmpty(); }
    // What traces show instead of the value.
    QString masked() const { return plain_.isEmpty() ? QString() : QStringLiteral("***"); }

private:
    QString plain_;
};

struct ApiCreditcheck {
    bool KontrolaObjednavkyPrijate = false;
    bool KontrolaSkladoveVydejky = false;
    bool KontrolaFakturyVystavene = false;
    QString NazevUctu;
    Credential Heslo;
    Credential HashCode;
};

struct ApiWflow {
    QString ID;
    Credential Secret;
    QString Organizace;
    QString ZdrojovyDokument;  // "KOPIE" or "WEB"
};

struct ApiRedque {
    QString Uzivatel;
    Credential Heslo;
    QString ZdrojovyDokument;  // "KOPIE" or "WEB"
};

struct ApiDravune {
    QString ZpusobSynchronizace;  // "DOKLAD", "EVIDENCE", "AGENDA" or empty
    QString Klic;
    bool SynchronizaceSkladoveKarty = false;
    bool testovaciProstredi = false;
};

// `p_api`: a block is present only when it is active.
struct ApiSettings {
    bool WorkFlow = false;
    std::optional<ApiCreditcheck> Creditcheck;
    std::optional<ApiWflow> Wflow;
    std::optional<ApiRedque> Redque;
    std::optional<ApiDravune> Dravune;

    // One line for the trace: which blocks are present and their plain settings, credentials
    // masked.
    QString describe() const;
};

// "KOPIE" for `zdrojovydokument` 2, "WEB" otherwise.
QString zdrojovyDokument(const QString& value);
// "DOKLAD" for 2, "EVIDENCE" for 3, "AGENDA" for 4, empty otherwise.
QString zpusobSynchronizace(int value);

// `apidefinice`: reads the rows of `Parametry` of the open company in `set` whose module in upper
// case begins with "API" or is "DRAVUNEKPARAMETRY" and whose trimmed user name is empty or the
// workstation's (`station`, trimmed). A missing table or a failed query gives WorkFlow false and
// no blocks. A credential element that is not sealed text, or does not open with this
// installation's key, reads as empty.
ApiSettings apidefinice(knih::DataSet& set, const QString& station);

// `p_api` of the run: rebuilt at every company opening; windows test a block before reading it.
ApiSettings& currentApi();

}  // namespace zelvar::shell::panes
