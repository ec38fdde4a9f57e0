// The login by name and password, the users of a company with their rights, and the period
// locks as the dialog keeps them.
#include <gtest/gtest.h>

#include <QFile>

#include "admin/users/loginservice.h"
#include "admin/users/periodlocks.h"
#include "admin/users/userrights.h"
#include "usersfixture.h"

namespace zelvar::testing {
namespace {

using admin::LoginService;
using admin::LoginStatus;

class LoginTest : public UsersTest {};

TEST_F(LoginTest, NoUsersNoLoginAndFullAccess) {
    LoginService login;
    // loginRequired returns a result that can itself be a failure. value() reads the answer;
    // testing the bare result asks only whether there is one, which the test of the failed
    // connection uses.
    EXPECT_FALSE(login.loginRequired().value());
    EXPECT_TRUE(login.neniadministrator());
    AccessService access;
    // With no users every module is open, even the administration. Otherwise nobody could create
    // the first user.
    for (const char* m : {"administrator", "pokladna", "mzdy", "uzaverka"})
        EXPECT_EQ(access.useraccess(QString::fromLatin1(m)).level, kLevelPlny) << m;

    // The same login and access objects are asked again, so neither may hold on to what it found
    // while the table was empty.
    addUser(QStringLiteral("Správce"), QStringLiteral("Tajne-1"));
    EXPECT_TRUE(login.loginRequired().value());
    EXPECT_FALSE(login.neniadministrator());
    // Nobody is logged in yet: the rights apply from now on.
    EXPECT_EQ(access.useraccess(QStringLiteral("pokladna"), true).level, kLevelZadny);
}

TEST_F(LoginTest, LogsInByNameAndPassword) {
    // addUser returns the key of the row. After a login the same key stands in p_heslo, and the
    // rights are looked up by it.
    const QString guid = addUser(QStringLiteral("Jana Nováková"), QStringLiteral("Heslo-12"));
    LoginService login;
    // One text is passed through all the cases, so parts left over from earlier logins would pile
    // up in it and show in the check below.
    QString status = QStringLiteral("Firma 2");
    struct Case {
        const char* name;
        const char* password;
        LoginStatus status;
        const char* message;
    };
    // The password is compared with its letter case, the name without it and without the blanks
    // around it. An unknown name gets the same text as a wrong password, so the message does not
    // tell which names exist. The two successes stand last, because the checks after the loop look
    // at a logged in user.
    const Case cases[] = {
        {"", "Heslo-12", LoginStatus::Empty, "Zadejte jméno uživatele"},
        {"Jana Nováková", "", LoginStatus::Empty, "Zadejte přístupové heslo"},
        {"Jana Nováková", "heslo-12", LoginStatus::Wrong, "Zadali jste neplatné přístupové heslo"},
        {"Petr", "Heslo-12", LoginStatus::Wrong, "Zadali jste neplatné přístupové heslo"},
        {"  jana nováková ", "Heslo-12", LoginStatus::LoggedIn, nullptr},
        {"Jana Nováková", "Heslo-12", LoginStatus::LoggedIn, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fakes.messages->boxes.clear();
        EXPECT_EQ(
            login.ok(QString::fromUtf8(c.name), QString::fromUtf8(c.password), &status).status,
            c.status);
        // A null message stands for a login that must stay silent.
        if (c.message) {
            ASSERT_EQ(fakes.messages->texts(), QStringList{QString::fromUtf8(c.message)});
            EXPECT_EQ(fakes.messages->boxes[0].request.title, kTitleWarning);
        } else {
            EXPECT_TRUE(fakes.messages->boxes.empty());
        }
    }
    EXPECT_EQ(appState().zelvar.p_heslo, guid);
    EXPECT_EQ(appState().zelvar.p_uzivatel, QStringLiteral("Jana Nováková"));
    // Two logins in a row leave one user part.
    EXPECT_EQ(status, QStringLiteral("Firma 2, uživatel \"Jana Nováková\""));
    // Each wrong attempt is in the audit log.
    EXPECT_EQ(count(QStringLiteral("SELECT popis FROM akce WHERE popis LIKE ?"),
                    {QStringLiteral("Neplatné přihlášení uživatele%")}),
              2);

    // Logging out takes the user part off the line and leaves the company part, and it clears both
    // the key and the name.
    LoginService::logout(&status);
    EXPECT_EQ(status, QStringLiteral("Firma 2"));
    EXPECT_TRUE(appState().zelvar.p_heslo.isEmpty());
    EXPECT_TRUE(appState().zelvar.p_uzivatel.isEmpty());
}

TEST_F(LoginTest, RepeatedFailuresAreSlowedDown) {
    addUser(QStringLiteral("Správce"), QStringLiteral("Spravne"));
    LoginService login;
    // Six failures give only three waits: the first three attempts are free, then the fourth waits
    // 1000, the fifth 2000 and the sixth 4000. The fake clock just notes the values, so the test
    // does not really wait.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(login.ok(QStringLiteral("Správce"), QStringLiteral("spatne"), nullptr).status,
                  LoginStatus::Wrong);
    EXPECT_EQ(fakes.clock->sleeps, (std::vector<int>{1000, 2000, 4000}));
    // The right password has to wait as well, 8000 after six failures, because the wait follows
    // from the failures before it. Only then does the success set the count back to 0.
    EXPECT_EQ(login.ok(QStringLiteral("Správce"), QStringLiteral("Spravne")).status,
              LoginStatus::LoggedIn);
    EXPECT_EQ(fakes.clock->sleeps.back(), 8000);
    EXPECT_EQ(login.failures(), 0);
}

TEST_F(LoginTest, AFailedConnectionRefusesTheLogin) {
    addUser(QStringLiteral("Správce"), QStringLiteral("Spravne"));
    appState().gs_firma = QStringLiteral("9");  // no such company file
    LoginService login;
    // A login that can't reach the data is Failed and not Wrong, so the user is not told that the
    // password is bad. No user is set either.
    EXPECT_EQ(login.ok(QStringLiteral("Správce"), QStringLiteral("Spravne")).status,
              LoginStatus::Failed);
    EXPECT_EQ(fakes.messages->texts().last(), admin::kTextLoginFailed);
    EXPECT_TRUE(appState().zelvar.p_heslo.isEmpty());
    EXPECT_FALSE(login.loginRequired());  // the failure, not "no users"
}

TEST_F(LoginTest, StatusLineKeepsOneUserPart) {
    // The old user part is replaced and not added to, and the new name loses the blanks around it.
    EXPECT_EQ(admin::statusWithUser(QStringLiteral("A, uživatel \"X\""), QStringLiteral(" Y ")),
              QStringLiteral("A, uživatel \"Y\""));
    // Removing the user part cuts the line from its beginning to the end, so the B behind it goes
    // too. A line without such a part comes back unchanged.
    EXPECT_EQ(admin::statusWithoutUser(QStringLiteral("A, uživatel \"X\" B")), QStringLiteral("A"));
    EXPECT_EQ(admin::statusWithoutUser(QStringLiteral("A")), QStringLiteral("A"));
}

// The tests and admin::Users work on the same data set and thus on the same cursor. Whoever moves
// the row decides which user a write goes to, so the tests locate the row before each change.
class UsersRightsTest : public UsersTest {
protected:
    void SetUp() override {
        UsersTest::SetUp();
        auto c = set.use(QStringLiteral("pristupy"));
        // A fatal failure in SetUp keeps the test body from running, so pristupy() is not used
        // without its table.
        ASSERT_TRUE(c);
    }
    Cursor& pristupy() { return set.cursor(QStringLiteral("pristupy")); }
    // Adds a user as the editor does: a new row, the form written, saved.
    QString save(const admin::UserForm& form) {
        admin::Users users(set);
        // The new row has to be current before write, which fills the row the cursor stands on.
        // append and write return a fault, so false means that they went well.
        EXPECT_FALSE(pristupy().append());
        // An empty key tells check that the form belongs to a new user. For a change of an
        // existing one the tests pass the key of that user.
        const auto fault = users.check(form, {});
        EXPECT_FALSE(fault) << fault->text.toStdString();
        EXPECT_FALSE(users.write(form));
        const QString guid = pristupy().guid();
        EXPECT_TRUE(pristupy().commit().ok());
        return guid;
    }
    // The last argument decides the starting rights: true for the administrator the first user has
    // to be, false for a user with no rights at all.
    static admin::UserForm form(const QString& name, const QString& password, bool first) {
        admin::UserForm f = admin::newUserForm(first);
        f.name = name;
        f.password = password;
        return f;
    }
    DataSet set;
};

TEST_F(UsersRightsTest, LevelCodesOfTheLists) {
    // Pairs of list position and stored code. Positions 1 to 6 are valid; 7 and 0 lie outside and
    // give the code 0, the same as position 1, so a wrong position never grants anything. Code 252
    // is skipped between positions 4 and 5.
    const std::pair<int, int> positions[] = {{1, 0},   {2, 255}, {3, 254}, {4, 253},
                                             {5, 251}, {6, 250}, {7, 0},   {0, 0}};
    for (auto [position, code] : positions) EXPECT_EQ(admin::chr_modul(position), code) << position;
    // The way back. A code that no position produces, such as 252 or 65, is shown as position 1,
    // the entry without rights, so unknown content in a row is not read as a right.
    const std::pair<int, int> codes[] = {{255, 2}, {254, 3}, {253, 4}, {252, 1},
                                         {251, 5}, {250, 6}, {0, 1},   {65, 1}};
    for (auto [code, position] : codes) EXPECT_EQ(admin::asc_modul(code), position) << code;
    EXPECT_EQ(admin::rightColumns().size(), 25u);
    EXPECT_EQ(admin::rightColumns().front().caption, QStringLiteral("Administrátor"));
    EXPECT_EQ(admin::findRightColumn("p100")->entries.size(), 6);
}

TEST_F(UsersRightsTest, FirstUserIsAdministratorLaterOnesHaveNoRights) {
    admin::Users users(set);
    EXPECT_TRUE(users.isEmpty().value());
    const QString first = save(form(QStringLiteral("Správce"), QStringLiteral("a"), true));
    // The same password as the first user's, on purpose: it must be accepted without a message and
    // still be stored differently.
    admin::UserForm second = form(QStringLiteral("Účetní"), QStringLiteral("a"), false);
    // Position 1 is the entry without rights. The check of faktvyst below confirms it for a user
    // saved from this form.
    EXPECT_EQ(second.positions.value("p0"), 1);
    EXPECT_EQ(second.positions.value("p102"), 1);
    const QString other = save(second);

    // Same password, different stored hashes; nobody is told the password is taken.
    DataSet read;
    ASSERT_EQ(sql_command(read, QStringLiteral("SELECT h FROM pristupy"), {},
                          {.cursor = QStringLiteral("c_h")}),
              2);
    Cursor& h = read.cursor(QStringLiteral("c_h"));
    h.first();
    // The first value is copied before the cursor moves on, since text reads from the current row.
    const QString h1 = h.text("h");
    h.next();
    EXPECT_NE(h1, h.text("h"));
    EXPECT_TRUE(fakes.messages->boxes.empty());

    // Setting the key stands in for a login, because the rights depend only on whose key is here.
    // One access object serves both users, so it has to follow each change of the key.
    appState().zelvar.p_heslo = other;
    AccessService access;
    EXPECT_EQ(access.useraccess(QStringLiteral("faktvyst"), true).level, kLevelZadny);
    appState().zelvar.p_heslo = first;
    EXPECT_EQ(access.useraccess(QStringLiteral("faktvyst"), true).level, kLevelPlny);
    EXPECT_EQ(access.useraccess(QStringLiteral("agendy"), true).level, kLevelPlny);
}

TEST_F(UsersRightsTest, ChecksOfTheEditor) {
    const QString admin = save(form(QStringLiteral("Správce"), QStringLiteral("a"), true));
    admin::Users users(set);
    struct Case {
        const char* what;
        admin::UserForm form;
        QString guid;
        QString fault;
    };
    // An edit of the only administrator that takes the administration away, with the password
    // field empty. It has to fail for the missing administrator and not for the missing password.
    admin::UserForm demoted = form(QStringLiteral("Správce"), {}, true);
    demoted.positions["p0"] = 1;
    admin::UserForm longPassword =
        form(QStringLiteral("Nový"), QString(65, QLatin1Char('x')), false);
    // An empty key means a new user, a filled one an edit of that user. This decides two cases: an
    // edited user may keep the own name and leave the password empty, while a new user with a
    // taken name or no password is refused. Names clash regardless of letter case, including the
    // accented letters.
    const Case cases[] = {
        {"no name",
         form(QStringLiteral("  "), QStringLiteral("a"), false),
         {},
         admin::kTextZadejteJmenoUzivatele},
        {"name taken",
         form(QStringLiteral("SPRÁVCE"), QStringLiteral("b"), false),
         {},
         admin::kTextJmenoExistuje},
        {"new without password",
         form(QStringLiteral("Nový"), {}, false),
         {},
         admin::kTextZadejteNoveHeslo},
        {"password too long", longPassword, {}, admin::kTextHesloDlouhe},
        {"last administrator demoted", demoted, admin, admin::kTextAdministratorNutny},
        {"own name and no password kept", form(QStringLiteral("Správce"), {}, true), admin, {}},
        {"same password as another user",
         form(QStringLiteral("Nový"), QStringLiteral("a"), false),
         {},
         {}},
    };
    for (const Case& c : cases) {
        // Only the check runs and nothing is written, so the cases don't influence each other and
        // can be reordered or extended freely.
        const auto fault = users.check(c.form, c.guid);
        // No fault is compared as an empty text, which is why the two accepted cases end with
        // empty braces.
        EXPECT_EQ(fault ? fault->text : QString(), c.fault) << c.what;
    }
}

TEST_F(UsersRightsTest, RestrictionsAndStoredCodes) {
    save(form(QStringLiteral("Správce"), QStringLiteral("a"), true));
    admin::UserForm f = form(QStringLiteral("Pokladní"), QStringLiteral("p"), false);
    // Position 2 is full access and position 3 is stored as code 254, which the access check below
    // reports as the level without changes.
    f.positions["p102"] = 2;
    f.positions["p113"] = 3;
    f.pokladna = 1;
    f.sklad = QStringLiteral("hl");
    const QString guid = save(f);
    // The row is looked up by its key, so the checks do not rely on where save left the cursor.
    ASSERT_TRUE(pristupy().locate([&](const Cursor& c) { return c.guid() == guid; }));
    // The restrictions are stored in normal form: the number is padded with blanks on the left,
    // and the store code is turned into capitals, "hl" into "HL".
    EXPECT_EQ(pristupy().text("p102d"), QStringLiteral("         1"));
    EXPECT_EQ(pristupy().text("p113d"), QStringLiteral("HL"));
    EXPECT_EQ(rightCode(pristupy().text("p113")), 254);
    EXPECT_EQ(rightCode(pristupy().text("p0")), 0);

    // A row from before "Parametry skladu" shows "Ano" and grants it.
    ASSERT_FALSE(pristupy().set("p113p", QString()));
    ASSERT_TRUE(pristupy().commit().ok());
    // The empty column is read as position 2 and not as 1, so users saved before the column was
    // filled don't lose the right.
    EXPECT_EQ(admin::userFormOf(pristupy()).positions.value("p113p"), 2);
    EXPECT_EQ(admin::userFormOf(pristupy()).pokladna, 1);

    appState().zelvar.p_heslo = guid;
    AccessService access;
    EXPECT_EQ(access.useraccess(QStringLiteral("skladparam"), true).level, kLevelPlny);
    // The empty p113p does not widen the right to the store itself: p113 still gives the level
    // without changes.
    EXPECT_EQ(access.useraccess(QStringLiteral("sklad"), true).level, kLevelBezmodifikace);
    // The user is limited to number 1, so asking for 2 gives no access even though the right as
    // such is full. With false as the second argument the refusal is also shown in a box.
    const AccessResult other = access.useraccess(QStringLiteral("pokladna"), false, Decimal(2));
    EXPECT_EQ(other.level, kLevelZadny);
    EXPECT_EQ(fakes.messages->texts().last(), kTextNoAccess);
    EXPECT_EQ(fakes.messages->boxes.back().request.title, kTitleWarning);
    // Asked without a number, the access is full but carries the limit along in denikaccess. The
    // caller has to apply it, as the level alone does not show it.
    const AccessResult own = access.useraccess(QStringLiteral("pokladna"), true);
    EXPECT_EQ(own.level, kLevelPlny);
    ASSERT_TRUE(own.denikaccess);
    EXPECT_EQ(numberOf(*own.denikaccess), Decimal(1));
}

TEST_F(UsersRightsTest, AChangedPasswordKeepsTheUsersKeyAndTasks) {
    save(form(QStringLiteral("Správce"), QStringLiteral("a"), true));
    const QString guid = save(form(QStringLiteral("Účetní"), QStringLiteral("stare"), false));
    DataSet tasks;
    auto u = tasks.use(QStringLiteral("ukoly"));
    ASSERT_TRUE(u);
    // The task refers to the user by key in two columns. If a new password changed the key, the
    // task would lose its user.
    ASSERT_FALSE(u.value()->appendRow({{"v", guid}, {"k", guid}, {"text", QStringLiteral("DPH")}}));
    ASSERT_TRUE(u.value()->commit().ok());

    ASSERT_TRUE(pristupy().locate([&](const Cursor& c) { return c.guid() == guid; }));
    // The form is filled from the stored row, so everything but the password goes back as it was.
    // Passing the key to check then marks it as an edit, and the unchanged name does not clash
    // with itself.
    admin::UserForm f = admin::userFormOf(pristupy());
    f.password = QStringLiteral("nove");
    admin::Users users(set);
    ASSERT_FALSE(users.check(f, guid));
    ASSERT_FALSE(users.write(f));
    ASSERT_TRUE(pristupy().commit().ok());

    LoginService login;
    EXPECT_EQ(login.ok(QStringLiteral("Účetní"), QStringLiteral("stare")).status,
              LoginStatus::Wrong);
    EXPECT_EQ(login.ok(QStringLiteral("Účetní"), QStringLiteral("nove")).status,
              LoginStatus::LoggedIn);
    // The login with the new password leads to the same key as before, and the task is still found
    // by it.
    EXPECT_EQ(appState().zelvar.p_heslo, guid);
    EXPECT_EQ(count(QStringLiteral("SELECT text FROM ukoly WHERE v = ? AND k = ?"),
                    {Value(guid), Value(guid)}),
              1);
}

TEST_F(UsersRightsTest, TheApiKeyIsKeptOnlyAsAHash) {
    save(form(QStringLiteral("Správce"), QStringLiteral("a"), true));
    const QString guid = save(form(QStringLiteral("Robot"), QStringLiteral("b"), false));
    auto stored = [&] {
        // The rows are read again from the database, so the test sees what was saved and not what
        // the cursor still holds. The position has to be found anew after that.
        pristupy().requery();
        EXPECT_TRUE(pristupy().locate([&](const Cursor& c) { return c.guid() == guid; }));
        return pristupy().text(QStringLiteral("apiklic")).trimmed();
    };
    struct Step {
        QString key;
        bool clear;
        bool opensWithKey;
    } steps[] = {{QStringLiteral("tajny-klic-123"), false, true},
                 {QString(), false, true},  // an empty field keeps the key
                 {QString(), true, false}};
    // The steps build on each other and must stay in this order: the first stores the key, the
    // second saves with an empty field and has to keep it, the third clears it.
    for (const Step& step : steps) {
        ASSERT_TRUE(pristupy().locate([&](const Cursor& c) { return c.guid() == guid; }));
        // The form is built anew from the row in each step, as when the editor is opened again.
        admin::UserForm f = admin::userFormOf(pristupy());
        f.apiKey = step.key;
        f.clearApiKey = step.clear;
        admin::Users users(set);
        ASSERT_FALSE(users.write(f));
        ASSERT_TRUE(pristupy().commit().ok());
        const QString hash = stored();
        // No part of the key may stand readable in the column. That the right key was stored is
        // then tested by verifying it against the hash, since it can't be read back.
        EXPECT_FALSE(hash.contains(QStringLiteral("tajny")));
        EXPECT_EQ(verifyPassword(QStringLiteral("tajny-klic-123"), hash), step.opensWithKey);
    }
}

TEST_F(UsersRightsTest, DeletingUsers) {
    const QString admin = save(form(QStringLiteral("Správce"), QStringLiteral("a"), true));
    const QString user = save(form(QStringLiteral("Účetní"), QStringLiteral("b"), false));
    DataSet tasks;
    auto u = tasks.use(QStringLiteral("ukoly"));
    ASSERT_TRUE(u);
    // One task ties the two users together, the other belongs to the administrator alone. Deleting
    // the user must take the first and leave the second.
    ASSERT_FALSE(u.value()->appendRow({{"v", admin}, {"k", user}}));
    ASSERT_FALSE(u.value()->appendRow({{"v", admin}, {"k", admin}}));
    ASSERT_TRUE(u.value()->commit().ok());
    admin::Users users(set);

    // The last administrator stays while others exist.
    fakes.messages->answers = {Answer::Yes};
    EXPECT_FALSE(users.remove(admin));
    // The question about deleting comes first and the refusal after it, so a single Yes is enough
    // here. The second button is the default one.
    EXPECT_EQ(fakes.messages->texts(),
              (QStringList{admin::kTextVymazatPravo, admin::kTextAdministratorNutny}));
    EXPECT_EQ(fakes.messages->boxes[0].request.defaultButton, 2);

    // No to the tasks question keeps everything.
    fakes.messages->boxes.clear();
    // The second question comes up because the user has tasks. Both answers are needed in this
    // order, and a No to either one stops the deletion.
    fakes.messages->answers = {Answer::Yes, Answer::No};
    EXPECT_FALSE(users.remove(user));
    EXPECT_EQ(fakes.messages->texts(),
              (QStringList{admin::kTextVymazatPravo, admin::kTextVazaneUkoly}));
    EXPECT_EQ(fakes.messages->boxes[1].request.title, kTitleWarning);
    EXPECT_EQ(count(QStringLiteral("SELECT guid FROM pristupy")), 2);

    // With two times Yes the user goes together with the task, and one row remains in each of the
    // two tables.
    fakes.messages->answers = {Answer::Yes, Answer::Yes};
    EXPECT_TRUE(users.remove(user));
    EXPECT_EQ(count(QStringLiteral("SELECT guid FROM pristupy")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT guid FROM ukoly")), 1);  // only the user's task went
    EXPECT_TRUE(appState().g_selactivate);

    // The only user, administrator or not, may go: the company is open again.
    fakes.messages->answers = {Answer::Yes, Answer::Yes};
    EXPECT_TRUE(users.remove(admin));
    // With the last user gone the table is empty again, which is the state in which no login is
    // asked for and every module is open.
    EXPECT_TRUE(users.isEmpty().value());
    EXPECT_EQ(count(QStringLiteral("SELECT guid FROM ukoly")), 0);
}

class PeriodLockTest : public UsersTest {};

TEST_F(PeriodLockTest, SpinnerKeepsMonthEnds) {
    // The results match moving the day after the date by a month and stepping back one day. 31
    // January 2024 becomes 1 February, then 1 March, and so 29 February. This keeps month ends in
    // both directions. 30 January 2023 goes by way of the 31st, which February shortens to the
    // 28th, and ends on the 27th.
    const std::pair<Date, Date> up[] = {{Date(2024, 1, 31), Date(2024, 2, 29)},
                                        {Date(2024, 2, 29), Date(2024, 3, 31)},
                                        {Date(2024, 1, 15), Date(2024, 2, 15)},
                                        {Date(2023, 1, 30), Date(2023, 2, 27)},
                                        {Date(2024, 12, 31), Date(2025, 1, 31)}};
    for (auto [from, to] : up) {
        EXPECT_EQ(admin::spinMonth(from, 1), to) << from.toText().toStdString();
    }
    EXPECT_EQ(admin::spinMonth(Date(2024, 3, 31), -1), Date(2024, 2, 29));
    EXPECT_EQ(admin::spinMonth(Date(2024, 2, 29), -1), Date(2024, 1, 31));
    EXPECT_EQ(admin::spinMonth(Date(2024, 2, 15), -1), Date(2024, 1, 15));
    // An empty date has no month to move and stays empty.
    EXPECT_TRUE(admin::spinMonth(Date(), 1).isEmpty());
}

TEST_F(PeriodLockTest, DialogValuesReachTheLockTest) {
    // Without the file: the last day of the previous month, every lock off.
    admin::PeriodLocks l = admin::loadPeriodLocks(QDate(2024, 4, 10));
    EXPECT_EQ(l.pf_datum, Date(2024, 3, 31));
    EXPECT_EQ(l.pf_datumsklad, Date(2024, 3, 31));
    EXPECT_EQ(l.pf_datummzdy, Date(2024, 3, 31));
    EXPECT_FALSE(l.pf_uzamceno || l.pf_uzamcenosklad || l.pf_uzamcenomzdy);

    l.pf_uzamceno = true;
    // The store gets a date but its lock stays off. A case below checks that the date alone locks
    // nothing.
    l.pf_datumsklad = Date(2024, 1, 31);
    // Saving has to come before the access check, because the two are connected only through the
    // stored values.
    ASSERT_TRUE(admin::savePeriodLocks(l));
    AccessService access;
    struct Case {
        Date issue, tax;
        const char* module;
        bool locked;
    };
    // The lock holds up to and including its date: 31 March is locked and 1 April is free. One of
    // the two dates is enough, so a document issued on 1 April with the tax date 30 March is
    // locked. The store date lies before 31 January, yet its lock is off. Without any date nothing
    // is locked.
    const Case cases[] = {
        {Date(2024, 3, 31), {}, "", true},
        {Date(2024, 4, 1), {}, "ucetnictvi", false},
        {Date(2024, 4, 1), Date(2024, 3, 30), "", true},
        {Date(2024, 1, 1), {}, "sklad", false},  // its lock is off
        {{}, {}, "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(access.uzaverkaobdobi(c.issue, c.tax, {}, true, QString::fromLatin1(c.module)),
                  c.locked)
            << c.issue.toText().toStdString() << " " << c.module;
    // Called with the defaults, the check also shows a message. The date in it is that of the
    // lock, 31 March, and not the one asked about.
    EXPECT_TRUE(access.uzaverkaobdobi(Date(2024, 3, 1)));
    EXPECT_EQ(fakes.messages->texts().last(),
              QStringLiteral("Účetní období je k 31.03.2024 uzamčeno"));

    // Quite another date is passed in, and the saved values still come back, so the defaults are
    // not used once the file exists.
    const admin::PeriodLocks back = admin::loadPeriodLocks(QDate(2030, 1, 1));
    EXPECT_EQ(back.pf_datumsklad, Date(2024, 1, 31));
    EXPECT_TRUE(back.pf_uzamceno);
    EXPECT_FALSE(back.pf_uzamcenosklad);
}

}  // namespace
}  // namespace zelvar::testing
