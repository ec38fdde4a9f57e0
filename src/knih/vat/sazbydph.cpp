/*
 * Finds the VAT rates for a document's month and checks a typed rate against them. Both rate
 * tables are read through readRows, which copies the rows into plain structs and closes its
 * private alias before a row is chosen, so the choice never touches a cursor. The country of the
 * current row decides between the EU table and the domestic one. sazbydph writes the result into
 * the caller's VatRates; testsazby_dph and sazbydphChoosers only read that struct, so it has to be
 * loaded before them. Nothing is cached: a call that needs a table reads it again.
 */
#include "knih/vat/sazbydph.h"

#include <climits>
#include <vector>

#include "knih/core/appstate.h"
#include "knih/core/services.h"
#include "knih/data/cursor.h"
#include "knih/data/dataset.h"

namespace zelvar::knih {

namespace {

// Aliases under which the rate tables are read, apart from any cursor the window has open.
const QString kAliasSazby = QStringLiteral("vat_sazbydph");
const QString kAliasSazbyEu = QStringLiteral("vat_sazbydpheu");

// A domestic row copied out of the cursor, so that it stays usable after the alias is closed.
struct SazbaRow {
    int rok = 0;
    int mesic = 0;
    Decimal dphzakl, dphsniz, dphsniz2;
    // Year and month as one comparable number; the same order as the text YYYYMM of a year
    // padded to four digits and a month padded to two.
    int key() const { return rok * 100 + mesic; }
};

// Both texts arrive trimmed, so they can be compared directly with the document's period and
// country.
struct SazbaEuRow {
    QString obdobi;  // "000000" for an empty period
    QString stat;
    Decimal zakladni, snizena, snizena2;
};

// Reads every row of `table` through a cursor of its own, closed again afterwards.
template <class Row, class Read>
Result<std::vector<Row>> readRows(DataSet& set, const QString& table, const QString& alias,
                                  Read read) {
    auto opened = set.use(table, alias);
    if (!opened) return opened.error();
    Cursor& c = *opened.value();
    std::vector<Row> rows;
    for (bool ok = c.first(); ok; ok = c.next()) rows.push_back(read(c));
    // The error is fetched before the close, since `c` must not be used once its alias is closed.
    // The loop ends in the same way on a failure as at the end of the table; without this check a
    // partial list would pass for a complete one.
    const DbError failure = c.lastError();
    set.close(alias);
    if (failure) return failure;
    return rows;
}

// Narrowing to int loses nothing for the year and month, which are declared with four and two
// digits.
int whole(const Decimal& d) { return static_cast<int>(d.toInt64()); }

Result<std::vector<SazbaRow>> readSazby(DataSet& set) {
    return readRows<SazbaRow>(set, kTableSazbyDph, kAliasSazby, [](const Cursor& c) {
        return SazbaRow{whole(c.number(QStringLiteral("rok"))),
                        whole(c.number(QStringLiteral("mesic"))),
                        c.number(QStringLiteral("dphzakl")), c.number(QStringLiteral("dphsniz")),
                        c.number(QStringLiteral("dphsniz2"))};
    });
}

Result<std::vector<SazbaEuRow>> readSazbyEu(DataSet& set) {
    return readRows<SazbaEuRow>(set, kTableSazbyDphEu, kAliasSazbyEu, [](const Cursor& c) {
        QString obdobi = c.text(QStringLiteral("obdobi")).trimmed();
        // "000000" sorts before every real period, so a row without a period is the fallback for
        // dates before the country's first dated row.
        if (obdobi.isEmpty()) obdobi = QStringLiteral("000000");
        return SazbaEuRow{obdobi, c.text(QStringLiteral("stat")).trimmed(),
                          c.number(QStringLiteral("zakladni")), c.number(QStringLiteral("snizena")),
                          c.number(QStringLiteral("snizena2"))};
    });
}

}  // namespace

void declareVatTables(Schema& schema) {
    schema.add(TableDef(kTableSazbyDph, QStringLiteral("qvrs"))
                   .n(QStringLiteral("rok"), 4, 0)
                   .n(QStringLiteral("mesic"), 2, 0)
                   .n(QStringLiteral("dphzakl"), 6, 2)
                   .n(QStringLiteral("dphsniz"), 6, 2)
                   .n(QStringLiteral("dphsniz2"), 6, 2));
    // The period is one text here but two numbers in the domestic table, which is why sazbydph
    // compares texts in one branch and numeric keys in the other.
    schema.add(TableDef(kTableSazbyDphEu, QStringLiteral("qvrs"))
                   .c(QStringLiteral("obdobi"), 6)
                   .c(QStringLiteral("stat"), 2)
                   .n(QStringLiteral("zakladni"), 6, 2)
                   .n(QStringLiteral("snizena"), 6, 2)
                   .n(QStringLiteral("snizena2"), 6, 2));
}

// The order comes from the sequence of the appends, not from sorting. Rates 21, 15 and 10 give 0,
// 10, 15, 21; with no second reduced rate the list is 0, 15, 21.
QList<Decimal> VatRates::inForce() const {
    QList<Decimal> rates{Decimal(0)};
    if (hasSnizena2()) rates << p_dphsnizena2;
    rates << p_dphsnizena << p_dphzakladni;
    return rates;
}

// The comparison is strict: 31 December 2004 still gives 1, 1 January 2005 already gives 3.
int dphzpuszaokr(const Date& date) { return date < Date(2005, 1, 1) ? 1 : 3; }

Date sazbydphDate(const Date& datumVystaveni, const Date& datumPlneni) {
    if (!datumPlneni.isEmpty()) return datumPlneni;
    if (!datumVystaveni.isEmpty()) return datumVystaveni;
    return Date(clock().today());
}

// An empty result, also for a null cursor, sends sazbydph to the domestic table. The column is
// looked up first because many callers' tables need not have it.
QString statOss(const Cursor* current) {
    if (!current) return {};
    const ColumnDef* column = current->table().findColumn(QStringLiteral("stat_oss"));
    if (!column || !column->isText()) return {};
    return current->text(QStringLiteral("stat_oss")).trimmed();
}

DbError sazbydph(DataSet& set, VatRates& rates, const Date& datumVystaveni, const Date& datumPlneni,
                 const Cursor* current) {
    const Date date = sazbydphDate(datumVystaveni, datumPlneni);
    const QString stat = statOss(current);
    if (!stat.isEmpty()) {
        // The zero padding makes text order equal time order: March 2024 is "202403", before
        // "202410", whereas an unpadded "20243" would sort after it.
        const QString period = QStringLiteral("%1%2")
                                   .arg(date.year(), 4, 10, QLatin1Char('0'))
                                   .arg(date.month(), 2, 10, QLatin1Char('0'));
        auto rows = readSazbyEu(set);
        if (!rows) return rows.error();
        const SazbaEuRow* found = nullptr;
        for (const SazbaEuRow& r : rows.value()) {
            if (r.stat.compare(stat, Qt::CaseInsensitive) != 0 || r.obdobi > period) continue;
            // Of two rows of one period the later one counts.
            if (!found || r.obdobi >= found->obdobi) found = &r;
        }
        // A country without a fitting row keeps the rates already held; there is no fallback to
        // the domestic table.
        if (found) {
            rates.p_dphzakladni = found->zakladni;
            rates.p_dphsnizena = found->snizena;
            rates.p_dphsnizena2 = found->snizena2;
        }
    } else {
        const int key = date.year() * 100 + date.month();
        auto rows = readSazby(set);
        if (!rows) return rows.error();
        const SazbaRow* found = nullptr;
        for (const SazbaRow& r : rows.value()) {
            if (r.key() > key) continue;
            // The rows may come in any order, and of equal keys the one read later wins. With rows
            // 201301, 201501 and 202401, a document of December 2023 (202312) takes 201501.
            if (!found || r.key() >= found->key()) found = &r;
        }
        if (found) {
            rates.p_dphzakladni = found->dphzakl;
            rates.p_dphsnizena = found->dphsniz;
            rates.p_dphsnizena2 = found->dphsniz2;
        }
    }
    // Set even when no row was found, but not after a failed read, which has returned above.
    rates.p_dphzpuszaokr = dphzpuszaokr(date);
    return {};
}

Result<bool> testsazby_dph(DataSet& set, const VatRates& rates, const Decimal& rate) {
    for (const Decimal& r : rates.inForce())
        if (r == rate) return true;

    // Rates of the last three years before the program version's year stay allowed, so that
    // documents of those years can still be entered.
    bool versionKnown = false;
    // When the first four characters are not a number, the table is not consulted and only 0 and
    // the rates in force pass.
    const int year = appState().g_cisverze.left(4).toInt(&versionKnown);
    if (versionKnown) {
        auto rows = readSazby(set);
        if (!rows) return rows.error();
        int from = year - 3;
        int to = year - 1;
        bool any = false;
        int latest = INT_MIN;
        for (const SazbaRow& r : rows.value()) {
            if (r.rok >= from && r.rok <= to) any = true;
            if (r.rok < year && r.rok > latest) latest = r.rok;
        }
        // Without a row in the three years the range shrinks to one year: for version year 2025
        // and rows of 2013 and 2015 it becomes 2015 to 2015. With no earlier row at all both ends
        // are INT_MIN and the loop below finds nothing.
        if (!any) from = to = latest;
        for (const SazbaRow& r : rows.value()) {
            if (r.rok < from || r.rok > to) continue;
            if (rate == r.dphzakl || rate == r.dphsniz || rate == r.dphsniz2) return true;
        }
    }

    QString text = kTextPovoleneSazby + sazbaText(Decimal(0)) + QStringLiteral(", ");
    if (rates.hasSnizena2()) text += sazbaText(rates.p_dphsnizena2) + QStringLiteral(", ");
    text += sazbaText(rates.p_dphsnizena) + QStringLiteral(", ") + sazbaText(rates.p_dphzakladni) +
            QStringLiteral(".");
    // A refused rate is an ordinary false with its message already shown; an error is returned
    // only when the table could not be read.
    messages().info(text);
    return false;
}

QString sazbaText(const Decimal& rate) { return rate.format(0, false) + QStringLiteral("%"); }

SazbyDphChoosers sazbydphChoosers(const VatRates& rates, const Decimal& cena1, const Decimal& cena3,
                                  const QString& windowName) {
    SazbyDphChoosers c;
    if (!rates.hasSnizena2()) return c;
    c.shown = true;
    c.sazby0 = {sazbaText(Decimal(0))};
    // The order matters: selectSnizena2 means the second entry, which must stay the second reduced
    // rate.
    c.sazby1 = {sazbaText(rates.p_dphsnizena), sazbaText(rates.p_dphsnizena2)};
    c.sazby2 = {sazbaText(rates.p_dphzakladni)};
    c.selectSnizena2 = !cena3.isZero() && cena1.isZero();
    c.runChoiceHandler =
        c.selectSnizena2 && !windowName.startsWith(QStringLiteral("fakturye"), Qt::CaseInsensitive);
    return c;
}

}  // namespace zelvar::knih
