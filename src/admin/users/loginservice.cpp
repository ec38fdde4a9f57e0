/*
 * Checks a name and password against the rows of `pristupy`, read afresh for every question, and
 * on success puts the user's row key and name into the global main window state. An attempt runs
 * in a fixed order: empty input, waiting, reading, verifying, then counting or resetting the
 * failures. The failure counter lives in the LoginService object, so the growing delay holds only
 * while the same object serves the attempts.
 */
#include "admin/users/loginservice.h"

#include <algorithm>

#include "knih/access/accessservice.h"
#include "knih/core/appstate.h"
#include "knih/core/services.h"
#include "knih/data/dataset.h"
#include "knih/data/sqlcommand.h"

namespace zelvar::admin {

using namespace zelvar::knih;

namespace {

const QString kLoginCursor = QStringLiteral("c_prihlaseni");

struct UserRow {
    QString guid;
    QString name;
    QString hash;
    int admin = 0;
};

// An empty table gives an empty list, not an error. A negative count means failure, and a general
// error is filled in when none was reported, so the caller does not get a failure without a text.
Result<QList<UserRow>> readUsers() {
    DataSet set;
    DbError error;
    const qint64 n = sql_command(set, QStringLiteral("SELECT guid, j, h, p0 FROM pristupy"), {},
                                 {.cursor = kLoginCursor}, &error);
    if (n < 0) {
        if (!error) error = DbError::failed(kTextLoginFailed);
        return error;
    }
    QList<UserRow> rows;
    Cursor& c = set.cursor(kLoginCursor);
    for (c.first(); !c.atEnd(); c.next())
        rows << UserRow{c.text(kGuidColumn).trimmed(), c.text(QStringLiteral("j")).trimmed(),
                        c.text(QStringLiteral("h")).trimmed(),
                        rightCode(c.text(QStringLiteral("p0")))};
    // Checked after the walk, so a list cut short by a read error is not returned as the whole
    // one.
    if (c.lastError()) return c.lastError();
    return rows;
}

}  // namespace

QString statusWithoutUser(const QString& status) {
    const qsizetype at = status.indexOf(kStatusUserPart);
    return at < 0 ? status : status.left(at);
}

// The old user part is cut first, so a second login replaces the name: `A, uživatel "Jan"` with
// Eva becomes `A, uživatel "Eva"`.
QString statusWithUser(const QString& status, const QString& name) {
    return statusWithoutUser(status) + kStatusUserPart + QStringLiteral(" \"") + name.trimmed() +
           QStringLiteral("\"");
}

LoginService::LoginService() = default;

bool LoginService::neniadministrator(DbError* error) const {
    auto users = readUsers();
    if (!users) {
        if (error) *error = users.error();
        return false;
    }
    // On an empty list none_of is true, so a company without users also has no administrator.
    return std::none_of(users.value().begin(), users.value().end(),
                        [](const UserRow& u) { return u.admin == rightcode::kPlny; });
}

Result<bool> LoginService::loginRequired() const {
    auto users = readUsers();
    if (!users) return users.error();
    return !users.value().isEmpty();
}

int LoginService::pocetfirem() {
    DataSet set;
    const qint64 n = sql_command(set, QStringLiteral("SELECT cislo FROM firmy WHERE cislo <> 0"),
                                 {}, {.cursor = QStringLiteral("c_pocetfirem")});
    // A failed query gives 0, which the caller cannot tell from an empty register.
    return n < 0 ? 0 : int(n);
}

int LoginService::delayMs(int failures) {
    if (failures < 3) return 0;
    // After 3 failures the wait is 1000 ms, after 4 it is 2000, after 7 it is 16000; from 8 on
    // 1000 << 5 = 32000 is cut to 30000. The inner limit also keeps the shift from overflowing.
    return std::min(30000, 1000 << std::min(failures - 3, 5));
}

LoginAttempt LoginService::ok(const QString& name, const QString& password, QString* txtstatus) {
    LoginAttempt result;
    // Empty input returns before the wait and the counter, so it costs no delay and counts as no
    // failure.
    if (name.trimmed().isEmpty()) {
        messages().info(kTextZadejteJmeno, kTitleWarning);
        result.status = LoginStatus::Empty;
        return result;
    }
    if (password.isEmpty()) {
        messages().info(kTextZadejteHeslo, kTitleWarning);
        result.status = LoginStatus::Empty;
        return result;
    }
    // Each attempt after a few wrong ones waits longer, so passwords cannot be tried fast.
    if (const int wait = delayMs(failures_)) clock().sleepMs(wait);

    auto users = readUsers();
    if (!users) {
        messages().info(kTextLoginFailed, kTitleWarning);
        result.error = users.error();
        result.status = LoginStatus::Failed;
        return result;
    }
    // Every user of the name is verified, so the time taken does not tell whether it exists.
    const UserRow* found = nullptr;
    bool named = false;
    for (const UserRow& u : users.value()) {
        if (u.name.compare(name.trimmed(), Qt::CaseInsensitive) != 0) continue;
        named = true;
        // The verification stands before `!found` on purpose: in the other order the short circuit
        // would skip it once a row has matched. The first matching row wins.
        if (verifyPassword(password, u.hash) && !found) found = &u;
    }
    if (!named) {
        // Static, so the decoy is made once and later unknown names cost one verification, like a
        // name with a single row.
        static const QString decoy = koduj(QStringLiteral("zelvar")).value_or(QString());
        verifyPassword(password, decoy);
    }
    if (!found) {
        ++failures_;
        // The typed name is free text of any length, so it is cut before it goes into the log.
        AccessService().zapisudalost(QStringLiteral("Neplatné přihlášení uživatele \"") +
                                         name.trimmed().left(60) + QStringLiteral("\""),
                                     name.trimmed().left(30));
        messages().info(kTextNeplatneHeslo, kTitleWarning);
        result.status = LoginStatus::Wrong;
        return result;
    }
    // Only a successful login resets the counter; a failed read of the users leaves it as it was.
    failures_ = 0;
    MainWindowProps& z = appState().zelvar;
    z.p_heslo = found->guid;
    z.p_uzivatel = found->name;
    if (txtstatus) *txtstatus = statusWithUser(*txtstatus, found->name);
    result.status = LoginStatus::LoggedIn;
    return result;
}

void LoginService::logout(QString* txtstatus) {
    MainWindowProps& z = appState().zelvar;
    z.p_heslo.clear();
    z.p_uzivatel.clear();
    if (txtstatus) *txtstatus = statusWithoutUser(*txtstatus);
}

}  // namespace zelvar::admin
