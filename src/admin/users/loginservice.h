// The login of a company's user (`pristuptest`, run through the main window's `heslotest`):
// a user gives a name and a password; the password is checked against its salted Argon2id
// hash and the user's row key (`guid`) becomes the main window's `p_heslo`, the name its
// `p_uzivatel`. A company without an administrator has no login and nobody is logged in.
//
//   LoginService login;                      // over the users of company gs_firma
//   if (login.neniadministrator()) { login.logout(&txtstatus); ... no dialog ... }
//   switch (login.ok(name, password, &txtstatus).status) { ... }
//
// Wrong attempts are written to the audit log and each further one waits longer (through the
// injectable clock) before it is checked.
#pragma once

#include <QString>

#include "knih/access/accesstables.h"
#include "knih/data/error.h"

namespace zelvar::admin {

using zelvar::knih::DbError;

inline const QString kTextZadejteHeslo = QStringLiteral("Zadejte přístupové heslo");
inline const QString kTextZadejteJmeno = QStringLiteral("Zadejte jméno uživatele");
inline const QString kTextNeplatneHeslo = QStringLiteral("Zadali jste neplatné přístupové heslo");
inline const QString kTextLoginFailed =
    QStringLiteral("Uživatele firmy nelze načíst, přihlášení není možné.");
inline const QString kTextZmenaAgendyHeslo =
    QStringLiteral("Nezadali jste platné heslo, ke změně agendy nedošlo.");
inline const QString kStatusUserPart = QStringLiteral(", uživatel");

// The status line without its user part (everything from ", uživatel" on).
QString statusWithoutUser(const QString& status);
// The status line with exactly one user part naming `name`.
QString statusWithUser(const QString& status, const QString& name);

enum class LoginStatus {
    LoggedIn,  // p_heslo and p_uzivatel set
    Empty,     // "Zadejte přístupové heslo" (or the name) was shown
    Wrong,     // "Zadali jste neplatné přístupové heslo" was shown; clear the box
    Failed,    // the users could not be read: nobody logged in, kTextLoginFailed shown
};

struct LoginAttempt {
    LoginStatus status = LoginStatus::Failed;
    DbError error;
};

class LoginService {
public:
    // Over the users of the current company (appState().gs_firma; in SQL mode its server).
    LoginService();

    // True when no user has the administrator right (code 255 in p0). A company whose users
    // cannot be read counts as having one, so a failure never opens the company (`error`).
    bool neniadministrator(DbError* error = nullptr) const;
    // True when the company has users: from the first user on, the login is required (the
    // first user is an administrator, and the last administrator cannot be removed).
    knih::Result<bool> loginRequired() const;
    // The number of companies other than 0 in the company register.
    static int pocetfirem();

    // "OK": checks name and password; on success sets the main window's user and the status.
    LoginAttempt ok(const QString& name, const QString& password, QString* txtstatus = nullptr);
    // Nobody logged in: clears p_heslo, p_uzivatel and the user part of the status line.
    static void logout(QString* txtstatus = nullptr);

    int failures() const { return failures_; }
    // Pause before the check of the n-th attempt after n-1 failures (0 for the first three).
    static int delayMs(int failures);

private:
    int failures_ = 0;
};

}  // namespace zelvar::admin
