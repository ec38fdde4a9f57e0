// Access levels, the audit log, period locks and the change log of a company: the services of
// the base window `fbase`, which hands them to an AccessService over its set of open tables.
//
//   AccessService access(set);
//   AccessResult r = access.useraccess("pokladna", false, Decimal(3));
//   r.applyTo(p_useraccess, p_denikaccess);
//   if (r.level == kLevelZadny) return false;         // "Nemáte povolen přístup ..." was shown
//   access.zapisakce("pridat", {}, AuditSubject::fromRecord(set.cursor("fakvyst")));
//   if (access.uzaverkaobdobi(datVyst, datZdan, {}, false, "ucetnictvi")) return false;
//   access.zapiszmeny("adresy", ico, false);
//
// The logged-in user is the main window's `p_heslo` (the `guid` of the user's row of
// `pristupy`, never a password or its hash) and `p_uzivatel` (the name). A company without
// users is open to everyone; a company with users checks the rights of every request, so
// nobody logged in there has no access. Passwords are hashed by `koduj` (passwordhash.h).
#pragma once

#include <QDateTime>
#include <QString>
#include <memory>
#include <optional>

#include "knih/access/accesstables.h"
#include "knih/access/auditsubject.h"
#include "knih/access/passwordhash.h"
#include "knih/core/date.h"
#include "knih/core/value.h"
#include "knih/data/error.h"

namespace zelvar::knih {

class DataSet;

inline const QString kTextNoAccess = QStringLiteral("Nemáte povolen přístup k tomuto modulu...");
inline const QString kTextLockUnreadable = QStringLiteral(
    "Nastavení uzamčení období nelze načíst, období je proto považováno za uzamčené.");

// What `useraccess` decided.
struct AccessResult {
    QString level = kLevelZadny;
    // False when the user's row could not be read: the window keeps its earlier p_useraccess.
    bool setsUserAccess = true;
    // The one cash book or bank account (number) or warehouse (code) the user is restricted
    // to; nullopt when the row has no restriction for the module (p_denikaccess stays).
    std::optional<Value> denikaccess;
    DbError error;  // the failed read, if any

    // Sets the window's properties as the result says.
    void applyTo(QString& p_useraccess, Value& p_denikaccess) const;
};

class AccessService {
public:
    // Over the window's set of tables; without one the service keeps a set of its own.
    explicit AccessService(DataSet* set = nullptr);
    ~AccessService();
    AccessService(const AccessService&) = delete;
    AccessService& operator=(const AccessService&) = delete;

    // The user's level in `module` (any case; empty is "administrator"). `journal` is the
    // cash book or bank account number, or the warehouse code, the window is to work with
    // (null or empty: none named). No access shows kTextNoAccess unless `nomessage`.
    AccessResult useraccess(const QString& module = {}, bool nomessage = false,
                            const Value& journal = {});

    // Appends one row to the audit log `akce` for the logged-in user: the action word
    // ("pridat", "opravit", "vymazat", "zauctovat", "tisk", "mail", "akce", "ostatni"; empty
    // is "opravit") followed by the subject's words, with its fields. "ostatni" writes `text`
    // alone and no fields. Nobody logged in or another action: nothing is written. Returns
    // the failure of the write; it shows nothing.
    DbError zapisakce(const QString& action, const QString& text = {},
                      const AuditSubject& subject = {});

    // Appends one row `popis` to the audit log also while nobody is logged in (failed logins,
    // the unlock of workstations): the name is the logged-in user's, else `jmeno`, else the
    // workstation's. Returns the failure of the write; it shows nothing.
    DbError zapisudalost(const QString& popis, const QString& jmeno = {});

    // True when one of the non-empty dates falls on or before the lock date of `module`
    // ("ucetnictvi" when empty, "sklad", "mzdy") while its lock is on; shows the lock's
    // message unless `nomessage`. A lock file that exists but cannot be read locks every
    // date given to these modules and says so.
    bool uzaverkaobdobi(const Date& issue, const Date& tax = {}, const Date& posting = {},
                        bool nomessage = false, const QString& module = {});

    // Records in the change log that the record `key` of `table` changed at `datetime` (not
    // given or text: now; a given null date-time is the empty one). The row of the key is
    // updated, or appended when the date-time is not empty. Nothing happens unless the set
    // has `zmeny` open. Returns the failure of the write; it shows nothing.
    DbError zapiszmeny(const QString& table, const QString& key, bool deleted,
                       const Value& datetime = {}, qint64 id = 0);

private:
    DataSet& set();

    DataSet* set_;
    std::unique_ptr<DataSet> own_;
};

}  // namespace zelvar::knih
