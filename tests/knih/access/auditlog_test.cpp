// zapisakce: one row of the audit log `akce` per recorded action, its description from the
// action word and the kind of record, its fields from the record.
#include <gtest/gtest.h>

#include "accessfixture.h"

namespace zelvar::testing {
namespace {

using Fields = QList<std::pair<QString, Value>>;

// A copy of the columns the tests compare, so the values remain usable after the data set they
// were read from is gone.
struct AuditRow {
    Date datum;
    QString cas, jmeno, popis, doklad, ico, os_cislo, adresa;
    Decimal cena;
};

// Reads the log through a data set of its own, so the tests see what was saved and not what is
// merely pending in their own set. Rows come in the cursor's order, which the tests with several
// rows take as the order of writing.
std::vector<AuditRow> auditRows() {
    DataSet set;
    std::vector<AuditRow> out;
    auto c = set.use(QStringLiteral("akce"));
    EXPECT_TRUE(c);
    if (!c) return out;
    Cursor& a = *c.value();
    // `first()` is false on an empty table, so the loop is skipped and the result is empty.
    for (bool ok = a.first(); ok; ok = a.next())
        out.push_back({a.date("datum"), a.text("cas"), a.text("jmeno"), a.text("popis"),
                       a.text("doklad"), a.text("ico"), a.text("os_cislo"), a.text("adresa"),
                       a.number("cena")});
    return out;
}

// Logs a user in and stops the clock, so the name, date and time in each expected row are fixed.
class AuditLog : public AccessTest {
protected:
    void SetUp() override {
        AccessTest::SetUp();
        // The row in `pristupy` has the default name while the login gives another. The log is
        // expected to carry the login's name, so it is not read from the user's row.
        login(addUser({}), QStringLiteral("Jana Veselá"));
        // The seconds are there to be dropped: 9:30:12 is logged as "0930".
        fakes.clock->current = QDateTime(QDate(2024, 2, 1), QTime(9, 30, 12));
    }
    // A saved row of `table`, current in `set`.
    static Cursor& record(DataSet& set, const QString& table, const Fields& fields) {
        auto c = set.use(table);
        EXPECT_TRUE(c);
        Cursor& r = *c.value();
        EXPECT_FALSE(r.appendRow(fields));
        EXPECT_TRUE(r.commit().ok());
        return r;
    }
    static Fields invoice() {
        return {{"doklad", QStringLiteral("FV24000017")},
                {"ico", QStringLiteral("25596641")},
                {"adresa1", QStringLiteral("Alfa Brno s.r.o.")},
                {"celkem", Decimal::fromString(QStringLiteral("12100.50"))}};
    }
};

// One action word with the free text passed beside it. The texts have Czech letters, so the test
// converts them as UTF-8.
struct ActionCase {
    const char* action;
    const char* text;
    const char* popis;  // nullptr: nothing is written
};

class AuditActions : public AuditLog, public ::testing::WithParamInterface<ActionCase> {};

// The record is the same issued invoice in each case, so a difference in the description comes
// from the action word or the text.
TEST_P(AuditActions, TheActionWordStartsTheDescription) {
    const ActionCase& c = GetParam();
    DataSet set;
    const AuditSubject invoiceSubject =
        AuditSubject::fromRecord(record(set, QStringLiteral("fakvyst"), invoice()));
    AccessService access(&set);
    // An unknown word is not an error: the call returns none and leaves the log empty.
    EXPECT_FALSE(
        access.zapisakce(QString::fromUtf8(c.action), QString::fromUtf8(c.text), invoiceSubject));
    const auto rows = auditRows();
    if (!c.popis) {
        EXPECT_TRUE(rows.empty());
        return;
    }
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].popis, QString::fromUtf8(c.popis));
    EXPECT_EQ(rows[0].datum, Date(2024, 2, 1));
    EXPECT_EQ(rows[0].cas, QStringLiteral("0930"));
    EXPECT_EQ(rows[0].jmeno, QStringLiteral("Jana Veselá"));
    EXPECT_TRUE(fakes.messages->boxes.empty());
}

// Words are matched in either case and also in a short form, such as "NEW", "cop" or "edi". An
// empty word counts as an edit. With "akce" the given text takes the place of the verb, or "Akce"
// if there is none, while "ostatni" uses the text without the record's kind. "smazat" is not
// known, unlike "vymazat".
INSTANTIATE_TEST_SUITE_P(
    Words, AuditActions,
    ::testing::Values(ActionCase{"pridat", "", "Přidání faktury vystavené"},
                      ActionCase{"NEW", "", "Přidání faktury vystavené"},
                      ActionCase{"kopirovat", "", "Přidání faktury vystavené"},
                      ActionCase{"cop", "", "Přidání faktury vystavené"},
                      ActionCase{"opravit", "", "Oprava faktury vystavené"},
                      ActionCase{"edi", "", "Oprava faktury vystavené"},
                      ActionCase{"", "", "Oprava faktury vystavené"},
                      ActionCase{"vymazat", "", "Vymazání faktury vystavené"},
                      ActionCase{"zauctovat", "", "Zaúčtování faktury vystavené"},
                      ActionCase{"TISK", "", "Tisk faktury vystavené"},
                      ActionCase{"mail", "", "E-mail faktury vystavené"},
                      ActionCase{"akce", "Přečtení", "Přečtení faktury vystavené"},
                      ActionCase{"akce", "", "Akce faktury vystavené"},
                      ActionCase{"ostatni", "Obnova dat k 01.02.2024", "Obnova dat k 01.02.2024"},
                      ActionCase{"smazat", "", nullptr}, ActionCase{"prohlizet", "x", nullptr}));

// The invoice is passed along on purpose: its number, partner, address and amount must all stay
// out of the row.
TEST_F(AuditLog, OstatniWritesTheTextAloneWithoutTheRecord) {
    DataSet set;
    const AuditSubject invoiceSubject =
        AuditSubject::fromRecord(record(set, QStringLiteral("fakvyst"), invoice()));
    AccessService access(&set);
    ASSERT_FALSE(access.zapisakce(QStringLiteral("ostatni"),
                                  QStringLiteral("Obnova dat k 01.02.2024"), invoiceSubject));
    const auto rows = auditRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].popis, QStringLiteral("Obnova dat k 01.02.2024"));
    EXPECT_EQ(rows[0].doklad, QString());
    EXPECT_EQ(rows[0].ico, QString());
    EXPECT_EQ(rows[0].adresa, QString());
    EXPECT_EQ(rows[0].cena, Decimal());
}

// A record given by its table and fields, with the log columns expected from it. An empty string
// or "0" means that the record must not fill that column.
struct KindCase {
    const char* what;
    const char* table;
    Fields fields;
    const char* popis;
    const char* doklad;
    const char* ico;
    const char* os_cislo;
    const char* adresa;
    const char* cena;
};

// GoogleTest finds this overload because it is in the namespace of `KindCase`. A failed case is
// then shown by its name instead of as raw bytes.
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.what; }

// Defined above the case table because that table copies it during static initialisation, which
// runs in the order of definition within one source file.
const Fields kStock{{"doklad", QStringLiteral("SV24000003")},
                    {"ico", QStringLiteral("25596641")},
                    {"adresa1", QStringLiteral("Alfa Brno s.r.o.")},
                    {"celkem", Decimal(850)}};

// Adds the two columns that tell stock documents apart. "P" is a receipt; "V" is a retail sale
// with `prodejka` set and an issue without it.
Fields stock(const char* druh, bool prodejka) {
    Fields f = kStock;
    f.append({"druh", QString::fromLatin1(druh)});
    f.append({"prodejka", prodejka});
    return f;
}

// Cases that are easy to break: a bank statement leaves out the partner although its record has
// one, and a stock document with an empty `druh` loses its number and amount as well as its kind.
// For an employee, `cislo` goes to `os_cislo`, and the name is the trimmed surname and the first
// name, so "  Dvořák" and "Petr" give "Dvořák Petr".
const KindCase kKindCases[] = {
    {"issued invoice",
     "fakvyst",
     {{"doklad", QStringLiteral("FV24000017")},
      {"ico", QStringLiteral("25596641")},
      {"adresa1", QStringLiteral("Alfa Brno s.r.o.")},
      {"celkem", Decimal(1210)}},
     "Přidání faktury vystavené",
     "FV24000017",
     "25596641",
     "",
     "Alfa Brno s.r.o.",
     "1210"},
    {"received invoice", "fakprij", kStock, "Přidání faktury přijaté", "SV24000003", "25596641", "",
     "Alfa Brno s.r.o.", "850"},
    {"cash document", "pokladna", kStock, "Přidání pokladního dokladu", "SV24000003", "25596641",
     "", "Alfa Brno s.r.o.", "850"},
    {"bank statement takes no partner", "banka", kStock, "Přidání bankovního výpisu", "SV24000003",
     "", "", "", "850"},
    {"internal document", "interni", kStock, "Přidání interního dokladu", "SV24000003", "25596641",
     "", "Alfa Brno s.r.o.", "850"},
    {"issued order", "objvyst", kStock, "Přidání objednávky vystavené", "SV24000003", "25596641",
     "", "Alfa Brno s.r.o.", "850"},
    {"received order", "objprij", kStock, "Přidání objednávky přijaté", "SV24000003", "25596641",
     "", "Alfa Brno s.r.o.", "850"},
    {"stock receipt", "skldokla", stock("P", false), "Přidání skladové příjemky", "SV24000003",
     "25596641", "", "Alfa Brno s.r.o.", "850"},
    {"retail sale issued from stock", "skldokla", stock("V", true), "Přidání skladové prodejky",
     "SV24000003", "25596641", "", "Alfa Brno s.r.o.", "850"},
    {"stock issue", "skldokla", stock("V", false), "Přidání skladové výdejky", "SV24000003",
     "25596641", "", "Alfa Brno s.r.o.", "850"},
    {"stock document of no kind", "skldokla", stock("", false), "Přidání", "", "", "", "", "0"},
    {"partner",
     "adresy",
     {{"ico", QStringLiteral("25596641")}, {"adresa1", QStringLiteral("Alfa Brno s.r.o.")}},
     "Přidání adresy",
     "",
     "25596641",
     "",
     "Alfa Brno s.r.o.",
     "0"},
    {"employee",
     "personal",
     {{"cislo", QStringLiteral("107")},
      {"prijmeni", QStringLiteral("  Dvořák")},
      {"jmeno", QStringLiteral("Petr")}},
     "Přidání personalistiky",
     "",
     "",
     "107",
     "Dvořák Petr",
     "0"},
    {"another table",
     "sklkarty",
     {{"sklad", QStringLiteral("HLAVNI")}, {"klic", QStringLiteral("K1")}},
     "Přidání",
     "",
     "",
     "",
     "",
     "0"},
};

class AuditKinds : public AuditLog, public ::testing::WithParamInterface<KindCase> {};

// The subject is taken from the saved record alone, so the kind has to follow from the cursor's
// table and, for stock documents, from its fields.
TEST_P(AuditKinds, TheRecordGivesTheKindAndTheFields) {
    const KindCase& c = GetParam();
    DataSet set;
    Cursor& r = record(set, QString::fromLatin1(c.table), c.fields);
    AccessService access(&set);
    ASSERT_FALSE(access.zapisakce(QStringLiteral("pridat"), {}, AuditSubject::fromRecord(r)));
    const auto rows = auditRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].popis, QString::fromUtf8(c.popis));
    EXPECT_EQ(rows[0].doklad, QString::fromUtf8(c.doklad));
    EXPECT_EQ(rows[0].ico, QString::fromUtf8(c.ico));
    EXPECT_EQ(rows[0].os_cislo, QString::fromUtf8(c.os_cislo));
    EXPECT_EQ(rows[0].adresa, QString::fromUtf8(c.adresa));
    // Compared as numbers, so "0" also stands for an amount that was not set.
    EXPECT_EQ(rows[0].cena, Decimal::fromString(QString::fromLatin1(c.cena)));
}

INSTANTIATE_TEST_SUITE_P(Records, AuditKinds, ::testing::ValuesIn(kKindCases));

// A payroll row has the employee's number but not the name, which is why `fromRecord` gets the
// personnel cursor as well. Both cursors are open in the same set.
TEST_F(AuditLog, PayrollNamesThePeriodAndTheEmployeeFromThePersonnelRow) {
    DataSet set;
    Cursor& personal = record(set, QStringLiteral("personal"),
                              {{"cislo", QStringLiteral("107")},
                               {"prijmeni", QStringLiteral("Dvořák")},
                               {"jmeno", QStringLiteral("Petr")}});
    Cursor& mzdy = record(set, QStringLiteral("mzdy1"),
                          {{"os_cislo", QStringLiteral("107")},
                           {"obdobi", QStringLiteral("202401")},
                           {"hm_celkem", Decimal(30000)},
                           {"mm_celkem", Decimal::fromString(QStringLiteral("1500.50"))},
                           {"um_celkem", Decimal(200)}});
    AccessService access(&set);
    // The period "202401" is written as "2024/01". The amount is the sum of the three wage
    // columns: 30000 + 1500.50 + 200 = 31700.50.
    ASSERT_FALSE(
        access.zapisakce(QStringLiteral("opravit"), {}, AuditSubject::fromRecord(mzdy, &personal)));
    // The personnel row of another employee does not name him.
    ASSERT_FALSE(personal.appendRow(
        {{"cislo", QStringLiteral("108")}, {"prijmeni", QStringLiteral("Malá")}}));
    ASSERT_FALSE(
        access.zapisakce(QStringLiteral("vymazat"), {}, AuditSubject::fromRecord(mzdy, &personal)));
    const auto rows = auditRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].popis, QStringLiteral("Oprava mzdy 2024/01"));
    EXPECT_EQ(rows[0].os_cislo, QStringLiteral("107"));
    EXPECT_EQ(rows[0].adresa, QStringLiteral("Dvořák Petr"));
    EXPECT_EQ(rows[0].cena, Decimal::fromString(QStringLiteral("31700.50")));
    EXPECT_EQ(rows[1].popis, QStringLiteral("Vymazání mzdy 2024/01"));
    EXPECT_EQ(rows[1].adresa, QString());
}

// No record and no data set here: the service is built without one, and the subject's own fields
// go straight to the log. `AuditKind::Doklad` gives the general word "dokladu".
TEST_F(AuditLog, AnExplicitSubjectIsWrittenAsGiven) {
    AccessService access;
    AuditSubject s;
    s.kind = AuditKind::Doklad;
    s.doklad = QStringLiteral("ID24000001");
    s.cena = Decimal(5);
    ASSERT_FALSE(access.zapisakce(QStringLiteral("zauctovat"), {}, s));
    const auto rows = auditRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].popis, QStringLiteral("Zaúčtování dokladu"));
    EXPECT_EQ(rows[0].doklad, QStringLiteral("ID24000001"));
    EXPECT_EQ(rows[0].cena, Decimal(5));
}

TEST_F(AuditLog, NothingIsWrittenWhileNobodyIsLoggedIn) {
    // The key alone decides: the user's name set by the login stays in place, and still nothing is
    // written. The skipped write is not reported as an error.
    appState().zelvar.p_heslo.clear();
    AccessService access;
    EXPECT_FALSE(
        access.zapisakce(QStringLiteral("ostatni"), QStringLiteral("Záloha dat k 01.02.2024")));
    EXPECT_FALSE(access.zapisakce(QStringLiteral("pridat")));
    EXPECT_TRUE(auditRows().empty());
}

// The name comes from the first source that applies: the logged-in user, else the name passed with
// the event, else the station. In the third call the old user name is still in the state, but
// without a key it is not used, so "PC-A" is written.
TEST_F(AuditLog, EventsAreWrittenAlsoWhileNobodyIsLoggedIn) {
    AccessService access;
    appState().zelvar.p_jmenostanice = QStringLiteral("PC-A");
    ASSERT_FALSE(access.zapisudalost(QStringLiteral("Nouzové odemknutí stanic: PC-B")));
    appState().zelvar.p_heslo.clear();
    ASSERT_FALSE(access.zapisudalost(QStringLiteral("Neplatné přihlášení"), QStringLiteral("Petr")));
    ASSERT_FALSE(access.zapisudalost(QStringLiteral("Vymazání stanice 2")));
    const auto rows = auditRows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].jmeno, QStringLiteral("Jana Veselá"));
    EXPECT_EQ(rows[1].jmeno, QStringLiteral("Petr"));
    EXPECT_EQ(rows[1].popis, QStringLiteral("Neplatné přihlášení"));
    EXPECT_EQ(rows[2].jmeno, QStringLiteral("PC-A"));
    EXPECT_EQ(rows[2].cas, QStringLiteral("0930"));
}

// The error goes back to the caller without a message on screen, so the caller has to look at the
// result. An amount too wide for the column refuses the whole row; it is not cut down or saved
// without the amount.
TEST_F(AuditLog, AFailedWriteIsReturned) {
    AccessService access;
    AuditSubject s;
    s.kind = AuditKind::FakturaVystavena;
    s.cena = Decimal::fromString(QStringLiteral("12345678901234567"));  // wider than `cena`
    const DbError e = access.zapisakce(QStringLiteral("pridat"), {}, s);
    EXPECT_EQ(e.kind, ErrorKind::Overflow);
    EXPECT_TRUE(auditRows().empty());
    EXPECT_TRUE(fakes.messages->boxes.empty());
}

}  // namespace
}  // namespace zelvar::testing
