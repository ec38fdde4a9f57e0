// The rows every condition test runs on: invoices with Czech names in several letter cases,
// names holding the LIKE characters % _ [ ' and the escape !, amounts with decimals, empty and
// filled dates, and the partners they refer to (for sub-selects).
#pragma once

#include <QStringList>
#include <vector>

#include "knih/core/value.h"
#include "knih/data/schema.h"

namespace zelvar::testing {

using namespace zelvar::knih;

// Built on the first call and then shared by the tests of the program. The reference is not const,
// so a table added or changed by one test would be seen by those that run after it.
inline Schema& conditionSchema() {
    static Schema schema = [] {
        // Widths and decimals matter to the expected results. The amount has two places and the
        // quantity three, so 0.005 is a real quantity but would be lost as an amount.
        Schema s;
        s.add(TableDef(QStringLiteral("fakvyst"), QStringLiteral("qvrj"))
                  .c(QStringLiteral("doklad"), 10, RefKind::Document)
                  .c(QStringLiteral("ico"), 8, RefKind::Partner)
                  .c(QStringLiteral("nazev"), 40)
                  .n(QStringLiteral("celkem"), 14, 2)
                  .n(QStringLiteral("mnozstvi"), 10, 3)
                  .i(QStringLiteral("pocet"))
                  .d(QStringLiteral("dat_vyst"))
                  .t(QStringLiteral("zmeneno"))
                  .l(QStringLiteral("uhrazeno"))
                  .m(QStringLiteral("poznamka"))
                  .index(QStringLiteral("doklad"), {QStringLiteral("doklad")}, true));
        // Its ico has the same type and width as the invoice column, so a sub-select can join
        // them. The date column serves both a valid sub-select on dates and a refused one, where a
        // text is compared with a date.
        s.add(TableDef(QStringLiteral("adresy"), QStringLiteral("qvrs"))
                  .c(QStringLiteral("ico"), 8, RefKind::Partner)
                  .c(QStringLiteral("firma"), 40)
                  .c(QStringLiteral("mesto"), 20)
                  .d(QStringLiteral("dat_reg")));
        return s;
    }();
    return schema;
}

// The result of find is dereferenced without a test, so the name must be one of the tables added
// above. The reference points into the static schema and therefore outlives the tests.
inline const TableDef& fakvystDef() { return *conditionSchema().find(QStringLiteral("fakvyst")); }
inline const TableDef& adresyDef() { return *conditionSchema().find(QStringLiteral("adresy")); }

// Amounts and quantities are texts, so that Decimal gets exactly the digits written here; as a
// double, 0.005 would already be inexact.
struct Invoice {
    const char* doklad;
    const char* ico;
    const char* nazev;
    const char* celkem;
    const char* mnozstvi;
    int pocet;
    Date dat_vyst;
    QDateTime zmeneno;
    bool uhrazeno;
    const char* poznamka;
};

// Rows must stay in ascending order of number, because results are compared as ordered lists.
// Several are pairs that differ in one point: kod_A1 and kodXA1 show whether _ was escaped, Novák
// and Novak whether accents count, 12.34 and 12.35 are adjacent amounts, and 15 January 23:59:59
// and 16 January 0:00 lie on either side of midnight. A new row also belongs to the expected or
// negated result of every case.
inline const std::vector<Invoice>& invoices() {
    static const std::vector<Invoice> rows = {
        {"FV001", "25701234", "Novák s.r.o.", "1210.50", "1.250", 3, Date(2024, 1, 15),
         QDateTime(QDate(2024, 1, 15), QTime(10, 30)), true, "Sleva dohodnuta"},
        {"FV002", "25701234", "NOVÁK Jan", "99.99", "0.005", 0, Date(2024, 1, 31),
         QDateTime(QDate(2024, 1, 15), QTime(23, 59, 59)), false, ""},
        {"FV003", "11111111", "Chalupa a syn", "5.00", "10.000", 12, Date(),
         QDateTime(QDate(2024, 1, 16), QTime(0, 0)), false, "SLEVA"},
        {"FV004", "22222222", "Hora", "-7.10", "0", -2, Date(2024, 2, 1), {}, true, ""},
        {"FV005", "33333333", "Čermák", "300", "2.500", 5, Date(2023, 12, 31), {}, false, ""},
        {"FV006", "44444444", "Šťastný & spol.", "0", "0", 0, Date(2024, 1, 20), {}, false, ""},
        {"FV007", "", "Sleva 50% na vše", "0.01", "0", 1, Date(), {}, true, ""},
        {"FV008", "55555555", "kod_A1", "12.34", "0", 0, Date(2024, 1, 1), {}, false, ""},
        {"FV009", "55555555", "O'Brien", "12.35", "0", 0, Date(2024, 1, 2), {}, false, ""},
        {"FV010", "66666666", "[Test] hranaté", "1000000", "0", 0, Date(2024, 3, 1), {}, false, ""},
        {"FV011", "", "", "0", "0", 0, Date(), {}, false, ""},
        {"FV012", "77777777", "žák Žáček", "50", "0", 0, Date(2024, 1, 15), {}, false, ""},
        {"FV013", "88888888", "Cyril", "50.00", "0", 0, Date(2024, 1, 16), {}, false, ""},
        {"FV014", "99999999", "Novak", "1", "0", 0, Date(2024, 1, 14), {}, false, ""},
        {"FV015", "99999999", "Sleva 50 Kč", "2", "0", 0, Date(2024, 1, 14), {}, false, ""},
        {"FV016", "12345678", "kodXA1", "3", "0", 0, Date(2024, 1, 14), {}, false, ""},
        {"FV017", "12345678", "100! vykřičník", "4", "0", 0, Date(2024, 1, 14), {}, false, ""},
    };
    return rows;
}

// The names must be those of the columns, since the tests write rows by name. Empty dates and
// times are passed on as they are, and each store decides how to keep them.
inline QList<std::pair<QString, Value>> invoiceFields(const Invoice& r) {
    return {{"doklad", QString::fromUtf8(r.doklad)},
            {"ico", QString::fromUtf8(r.ico)},
            {"nazev", QString::fromUtf8(r.nazev)},
            {"celkem", Decimal::fromString(QString::fromUtf8(r.celkem))},
            {"mnozstvi", Decimal::fromString(QString::fromUtf8(r.mnozstvi))},
            {"pocet", Decimal(r.pocet)},
            {"dat_vyst", r.dat_vyst},
            {"zmeneno", r.zmeneno},
            {"uhrazeno", r.uhrazeno},
            {"poznamka", QString::fromUtf8(r.poznamka)}};
}

struct Partner {
    const char* ico;
    const char* firma;
    const char* mesto;
    Date dat_reg;
};

// Brno is written in three letter cases. A sub-select on that town has to find 25701234, 33333333
// and 99999999, and through them invoices FV001, FV002, FV005, FV014 and FV015. Two partners have
// no registration date, which must not match the invoices without an issue date.
inline const std::vector<Partner>& partners() {
    static const std::vector<Partner> rows = {
        {"25701234", "Novák", "Brno", Date(2024, 1, 15)},
        {"11111111", "Chalupa", "Praha", Date()},
        {"33333333", "Čermák", "brno", Date(2021, 5, 5)},
        {"55555555", "X", "Ostrava", Date(2022, 1, 1)},
        {"99999999", "Y", "BRNO", Date()},
    };
    return rows;
}

inline QList<std::pair<QString, Value>> partnerFields(const Partner& r) {
    return {{"ico", QString::fromUtf8(r.ico)},
            {"firma", QString::fromUtf8(r.firma)},
            {"mesto", QString::fromUtf8(r.mesto)},
            {"dat_reg", r.dat_reg}};
}

// Every invoice number, in order.
inline QStringList allInvoices() {
    // The full set from which the tests compute the rows of a negated condition.
    QStringList out;
    for (const Invoice& r : invoices()) out << QString::fromUtf8(r.doklad);
    return out;
}

// Keeps the order of the first list: FV001, FV002, FV003 without FV002 gives FV001, FV003. Names
// in the second list that the first lacks have no effect.
inline QStringList without(const QStringList& all, const QStringList& taken) {
    QStringList out;
    for (const QString& s : all)
        if (!taken.contains(s)) out << s;
    return out;
}

}  // namespace zelvar::testing

// GoogleTest finds PrintTo through the namespace of the argument's type, so the function has to
// stand where QString is declared. The macros open Qt's namespace when Qt was built with one and
// do nothing otherwise.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE
