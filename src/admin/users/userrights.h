// The users of a company and their rights (`pristupy`): the level codes of the drop-down
// lists (`chr_modul`, `asc_modul`), the right columns in the editor's order, a user as the
// editor holds it, its checks and its save, and the deletion of a user with the tasks bound to
// it. A user is found at the login by name and password; the password is stored only as its
// salted Argon2id hash (`koduj`), and the user's key is the row's `guid`, which stays when the
// password changes. The first user of a company is its administrator, later users start with
// no rights, and the company always keeps one administrator while it has users.
#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "knih/data/dataset.h"
#include "knih/data/error.h"

namespace zelvar::admin {

using zelvar::knih::Cursor;
using zelvar::knih::DataSet;
using zelvar::knih::DbError;

// The stored code of a list position (2 -> 255, 3 -> 254, 4 -> 253, 5 -> 251, 6 -> 250,
// any other -> 0) and the list position of a stored code (the inverse; any other -> 1).
int chr_modul(int position);
int asc_modul(int code);

// One right column of the editor.
struct RightColumn {
    QString column;   // "p0", "p102", "p113p"
    QString caption;  // "Administrátor"
    QStringList entries;
    QString module;  // the name `useraccess` takes ("administrator")
};
// In the order of the edit window.
const std::vector<RightColumn>& rightColumns();
const RightColumn* findRightColumn(const QString& column);

// Texts of the user windows.
inline const QString kTextZadejteNoveHeslo = QStringLiteral("Zadejte heslo");
inline const QString kTextZadejteJmenoUzivatele = QStringLiteral("Zadejte jméno uživatele");
inline const QString kTextJmenoExistuje =
    QStringLiteral("Uživatel se zadaným jménem již existuje.");
inline const QString kTextAdministratorNutny =
    QStringLiteral("Dokud má firma uživatele, musí mít alespoň jednoho administrátora.");
inline const QString kTextHesloDlouhe = QStringLiteral("Heslo může mít nejvýše 64 znaků.");
inline const QString kTextVymazatPravo = QStringLiteral("Vymazat přístupové právo ?");
inline const QString kTextVazaneUkoly =
    QStringLiteral("Na přístupové právo jsou vázané úkoly. Smazat vše?");
inline const QString kTextPrvniSpusteni = QStringLiteral(
    "Nyní máte možnost nadefinovat přístupová práva pro jednotlivé uživatele programu.\n"
    "Přístupy do jednotlivých modulů se aktivují zadáním přístupového hesla do programu "
    "(agendy).\n"
    "Pro aktivaci požadavku zadání hesla do programu a s tím spojené aktivace přístupových "
    "práv je nevyhnutné v seznamu uživatelů definovat alespoň jednoho administrátora.\n"
    "Pouze administrátor má po opětovném spuštění programu přístup do seznamu přístupových "
    "práv.");
inline constexpr int kPasswordMaxLength = 64;

// A user as the editor holds it.
struct UserForm {
    QString name;
    QString password;              // typed; empty keeps the stored hash of an existing user
    QMap<QString, int> positions;  // right column -> list position (1-based)
    qint64 pokladna = 0;           // restriction to one cash book, 0 none
    qint64 banka = 0;              // restriction to one bank book, 0 none
    QString sklad;                 // restriction to one warehouse, empty none
    QString apiKey;                // typed key for the automation API; empty keeps the stored one
    bool clearApiKey = false;      // the user may no longer call the automation API
};

// A new user: the first one of the company gets every right ("Ano", "Plný přístup"), a later
// one none.
UserForm newUserForm(bool firstUser);
// The user of the current row of `pristupy`; "Parametry skladu" shows "Ano" when empty.
UserForm userFormOf(const Cursor& pristupy);
// "Administrátor" "Ano" forces "Správa firem" to "Ano" (the window disables it then).
void applyAdministratorRule(UserForm& form);
// "Zruš vše": every list to its first entry.
void clearAllRights(UserForm& form);

struct UserFault {
    QString text;
    QString field;  // "jmeno", "heslo", "p0"
};

class Users {
public:
    // Over the window's set, which has `pristupy` open under that alias.
    explicit Users(DataSet& set);

    // True when the company has no user yet.
    knih::Result<bool> isEmpty() const;
    // The first fault of `form` for the row `guid` (empty: a new user): name missing or taken,
    // a new user without password, a password too long, or no administrator left.
    std::optional<UserFault> check(const UserForm& form, const QString& guid) const;
    // Writes `form` into the current row of `pristupy` (buffered; the window saves it).
    DbError write(const UserForm& form);

    // "Vymazat" on the user `guid`: asks; with tasks bound to the user asks again; refuses to
    // remove the last administrator while other users exist; deletes the tasks, the portable-
    // terminal rights and the user in one transaction. True when the user was deleted.
    bool remove(const QString& guid);

    // The existing restriction values (the cash books, bank books and warehouses of the
    // company); nullopt when the company has no such list to test against.
    std::optional<bool> pokladnaExists(qint64 cislo) const;
    std::optional<bool> bankaExists(qint64 cislo) const;
    std::optional<bool> skladExists(const QString& kod) const;

private:
    struct Row {
        QString guid;
        QString name;
        bool admin = false;
    };
    knih::Result<QList<Row>> rows() const;
    std::optional<bool> exists(const QString& table, const QString& column,
                               const knih::Value& value) const;

    DataSet& set_;
};

}  // namespace zelvar::admin
