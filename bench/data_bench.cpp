// The data layer against raw SQLite: 100,000 journal rows inserted in one transaction, then
// summed by account; the same table (columns, indexes, Czech collation) in both. Prints both
// times and their ratio.
#include <sqlite3.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

#include "knih/core/appstate.h"
#include "knih/core/guid.h"
#include "knih/core/services.h"
#include "knih/data/collation.h"
#include "knih/data/cursor.h"
#include "knih/data/dataset.h"
#include "knih/data/schemaupdate.h"

using namespace zelvar::knih;

namespace {

// Because 7 and 40 share no factor, (i * 7) % kAccounts visits every account in turn, so 100,000
// rows give each of the 40 accounts 2,500 rows.
constexpr int kRows = 100000;
constexpr int kAccounts = 40;

struct Journal {
    QString doklad;
    QString ucet;
    Decimal castka;
    Date datum;
    QString popis;
};

// Both runs call this with the same i, which is what makes their totals comparable. Row 5 becomes
// document ID00000001 (four rows share one number), account 311035, amount 40595 hundredths =
// 405.95 and date 2024-06-06. Days stop at 28, so the date is valid in every month, and i * 7919
// stays below the int limit for 100,000 rows.
Journal row(int i) {
    return {QStringLiteral("ID%1").arg(i / 4, 8, 10, QLatin1Char('0')),
            QString::number(311000 + (i * 7) % kAccounts),
            Decimal::fromUnscaled(1000 + (i * 7919) % 900000, 2),
            Date(2024, 1 + i % 12, 1 + i % 28), QStringLiteral("Úhrada faktury %1").arg(i)};
}

struct Timing {
    qint64 insertMs = 0;
    qint64 sumMs = 0;
    Decimal total;
};

Timing throughLayer() {
    Timing t;
    DataSet set;
    QList<DataEntry> entries{{"ucdenik", "qvrpu", "ucdenik", ""}};
    if (DbError e = set.open(entries, "bench")) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message));
        std::exit(1);
    }
    Cursor& c = set.cursor("ucdenik");
    QElapsedTimer clock;
    clock.start();
    {
        // The block ends before the clock is read, so the insert time covers the commit and the
        // transaction's destructor as well.
        Transaction tx(set.work());
        for (int i = 0; i < kRows; ++i) {
            const Journal j = row(i);
            c.append();
            c.set("doklad", j.doklad);
            c.set("ucet", j.ucet);
            c.set("castka", j.castka);
            c.set("dat_uc", j.datum);
            c.set("popis", j.popis);
        }
        // The cursor commits first and the transaction after it; if the cursor fails, the || skips
        // tx.commit(). The two report differently: ok() is true on success, while tx.commit()
        // converts to true on failure.
        if (!c.commit().ok() || tx.commit()) std::exit(2);
    }
    t.insertMs = clock.restart();
    // The alias gives the sum the column name that number("castka") looks up in c_sum. Adding the
    // 40 group sums gives the total of all rows, which main compares with the other run.
    set.select("SELECT ucet, SUM(castka) AS castka FROM ucdenik GROUP BY ucet", {}, "c_sum");
    Cursor& s = set.cursor("c_sum");
    for (s.first(); !s.atEnd(); s.next()) t.total += s.number("castka");
    t.sumMs = clock.elapsed();
    return t;
}

// SQLITE_DONE and SQLITE_ROW count as success because the result of sqlite3_step passes through
// here too, not just that of open, prepare and exec.
void check(int rc, sqlite3* db) {
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW) {
        std::fprintf(stderr, "sqlite: %s\n", sqlite3_errmsg(db));
        std::exit(3);
    }
}

Timing raw(const QString& file) {
    Timing t;
    sqlite3* db = nullptr;
    check(sqlite3_open(file.toUtf8().constData(), &db), db);
    // A collation belongs to one connection, so it has to be registered on this handle before
    // statements touch a table that uses it.
    registerCzechCollation(db);
    // COMMIT now waits for the disk, and that wait falls inside the insert time. SQLite refuses to
    // change this setting within a transaction, hence its place before BEGIN.
    check(sqlite3_exec(db, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr), db);
    sqlite3_stmt* ins = nullptr;
    check(sqlite3_prepare_v2(db,
                             "INSERT INTO ucdenik (guid, doklad, ucet, castka, dat_uc, popis) "
                             "VALUES (?, ?, ?, ?, ?, ?)",
                             -1, &ins, nullptr),
          db);
    QElapsedTimer clock;
    clock.start();
    check(sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), db);
    for (int i = 0; i < kRows; ++i) {
        const Journal j = row(i);
        const QString guid = generateGuid();
        const QString date = j.datum.toIso();
        // The length is in bytes, two per UTF-16 unit. SQLITE_TRANSIENT makes SQLite copy the
        // text, because bindings outlive sqlite3_reset while these strings end with the iteration.
        sqlite3_bind_text16(ins, 1, guid.utf16(), int(guid.size() * 2), SQLITE_TRANSIENT);
        sqlite3_bind_text16(ins, 2, j.doklad.utf16(), int(j.doklad.size() * 2), SQLITE_TRANSIENT);
        sqlite3_bind_text16(ins, 3, j.ucet.utf16(), int(j.ucet.size() * 2), SQLITE_TRANSIENT);
        // Amounts are stored as whole hundredths: 405.95 goes in as 40595. The sum query therefore
        // adds integers, and its result is turned back into a Decimal with scale 2.
        sqlite3_bind_int64(ins, 4, static_cast<sqlite3_int64>(j.castka.withScale(2).mantissa()));
        sqlite3_bind_text16(ins, 5, date.utf16(), int(date.size() * 2), SQLITE_TRANSIENT);
        sqlite3_bind_text16(ins, 6, j.popis.utf16(), int(j.popis.size() * 2), SQLITE_TRANSIENT);
        check(sqlite3_step(ins), db);
        // A stepped statement must be reset before its parameters can be bound again. All six are
        // bound anew each time, so nothing carries over from the previous row.
        sqlite3_reset(ins);
    }
    check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), db);
    t.insertMs = clock.restart();
    sqlite3_stmt* sum = nullptr;
    check(sqlite3_prepare_v2(db, "SELECT ucet, SUM(castka) FROM ucdenik GROUP BY ucet", -1, &sum,
                             nullptr),
          db);
    while (sqlite3_step(sum) == SQLITE_ROW)
        t.total += Decimal::fromUnscaled(sqlite3_column_int64(sum, 1), 2);
    t.sumMs = clock.elapsed();
    // Both statements are finalized before the close, since sqlite3_close refuses a connection
    // that still has open ones.
    sqlite3_finalize(sum);
    sqlite3_finalize(ins);
    sqlite3_close(db);
    return t;
}

double ratio(qint64 a, qint64 b) { return b > 0 ? double(a) / double(b) : 0.0; }

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    installDefaultServices();
    QTemporaryDir dir;
    appState().programDir = dir.path();
    // The table is declared before createCompany runs, because raw() inserts into ucdenik without
    // creating it.
    appSchema().add(TableDef("ucdenik", "qvrpu")
                        .c("doklad", 10, RefKind::Document)
                        .c("ucet", 6)
                        .n("castka", 14, 2)
                        .d("dat_uc")
                        .c("popis", 30)
                        .index("ucet", {"ucet"}));
    if (createCompany("1") || createCompany("2")) return 1;

    const Timing layer = throughLayer();
    const Timing base = raw(companyFile("2"));
    if (layer.total != base.total) {
        std::fprintf(stderr, "sums differ: %s %s\n", qPrintable(layer.total.toString()),
                     qPrintable(base.total.toString()));
        return 4;
    }
    std::printf("%d journal rows, one transaction; sum by account (total %s)\n", kRows,
                qPrintable(base.total.format(2)));
    std::printf("%-8s %12s %12s\n", "", "data layer", "raw SQLite");
    std::printf("%-8s %9lld ms %9lld ms   ratio %.2f\n", "insert", (long long)layer.insertMs,
                (long long)base.insertMs, ratio(layer.insertMs, base.insertMs));
    std::printf("%-8s %9lld ms %9lld ms   ratio %.2f\n", "sum", (long long)layer.sumMs,
                (long long)base.sumMs, ratio(layer.sumMs, base.sumMs));
    // The last line divides summed times instead of averaging the two ratios: 300 + 20 ms against
    // 200 + 10 ms gives 1.52, not 1.75.
    const qint64 a = layer.insertMs + layer.sumMs, b = base.insertMs + base.sumMs;
    std::printf("%-8s %9lld ms %9lld ms   ratio %.2f\n", "total", (long long)a, (long long)b,
                ratio(a, b));
    return 0;
}
