// The grid over a list of 100,000 invoices: opening the list and showing its first page (the
// rows the grid reads and the time), jumping to its last row, against reading every row of the
// same cursor as a grid that loads the whole list would. Best of three runs each.
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "knih/core/appstate.h"
#include "knih/core/services.h"
#include "knih/data/dataset.h"
#include "knih/data/schemaupdate.h"
#include "knih/grid/cgrid.h"

using namespace zelvar::knih;

namespace {

constexpr int kRows = 100000;
constexpr int kRuns = 3;

const QStringList kFields{"doklad", "ico", "nazev", "dat_vyst", "celkem", "uhrazeno"};

// throughGrid and readingAll both open this entry, so their figures describe the same cursor.
QList<DataEntry> entries() { return {{"fakvyst", "qvrj", "fakvyst", "doklad"}}; }

void fill() {
    DataSet set;
    auto e = entries();
    if (DbError err = set.open(e, "bench")) {
        std::fprintf(stderr, "%s\n", qPrintable(err.message));
        std::exit(1);
    }
    // One recursive statement counts i from 1 up to the bound kRows and inserts a row for each.
    // Row 5001 becomes FV0005001, partner 00000001 and 685137 hundredths = 6851.37. Document
    // numbers follow i and satisfy the unique index, while partners repeat every 5,000 rows.
    const auto n = set.work().exec(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "INSERT INTO fakvyst (guid, doklad, ico, nazev, dat_vyst, celkem, uhrazeno) "
        "SELECT printf('%08X-0000-0000-0000-%012X', i, i), printf('FV%07d', i), "
        "printf('%08d', i % 5000), printf('Odběratel %d', i % 5000), '2024-01-15', i * 137, "
        "i % 2 FROM n",
        {kRows});
    if (!n) {
        std::fprintf(stderr, "%s\n", qPrintable(n.error().message));
        std::exit(2);
    }
}

struct Figures {
    qint64 ms = 0;
    qint64 rows = 0;
};

// Opens the list's table, binds the grid and shows it until its first page is painted; then
// jumps to the last row.
std::pair<Figures, Figures> throughGrid() {
    // Timing starts before the DataSet exists, so opening the table is part of the first figure,
    // as it is in readingAll.
    QElapsedTimer clock;
    clock.start();
    DataSet set;
    auto e = entries();
    if (set.open(e, "bench")) std::exit(3);
    CGrid grid;
    grid.setDataSet(&set);
    for (const QString& f : kFields) {
        GridColumn c;
        c.name = f;
        c.caption = f;
        c.controlSource = "fakvyst." + f;
        grid.addColumn(c);
    }
    grid.setRecordSource("fakvyst");
    grid.resize(800, 600);
    grid.show();
    // show() leaves the painting to later events. Processing them and then calling repaint(),
    // which paints before it returns, puts the first page inside the measured time.
    QCoreApplication::processEvents();
    grid.repaint();
    // Braced values are evaluated left to right, so the clock is read before the row counter.
    Figures open{clock.restart(), grid.cursorModel()->rowsFetched()};
    QKeyEvent ctrlEnd(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
    // sendEvent delivers the key before it returns, so the jump is complete when the repaint
    // starts.
    QCoreApplication::sendEvent(&grid, &ctrlEnd);
    grid.repaint();
    // The model's counter runs on from the opening, so the rows already read are subtracted: 90
    // after 40 counts as 50.
    Figures end{clock.elapsed(), grid.cursorModel()->rowsFetched() - open.rows};
    if (set.cursor("fakvyst").recno() == 0) std::exit(5);
    return {open, end};
}

// Every row of the same cursor, every shown field read.
Figures readingAll() {
    QElapsedTimer clock;
    clock.start();
    DataSet set;
    auto e = entries();
    if (set.open(e, "bench")) std::exit(6);
    Cursor& c = set.cursor("fakvyst");
    Figures f;
    qint64 chars = 0;
    for (c.first(); !c.atEnd(); c.next()) {
        for (const QString& name : kFields) chars += c.text(name).size();
        ++f.rows;
    }
    f.ms = clock.elapsed();
    // A sum of sizes cannot be negative; the test gives chars a use after the loop, so the text
    // reads feed a value that matters.
    if (chars < 0) std::exit(7);
    return f;
}

double ratio(qint64 a, qint64 b) { return b > 0 ? double(a) / double(b) : 0.0; }

}  // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin while QApplication is constructed, so this has to come first. A
    // platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    installDefaultServices();
    QTemporaryDir dir;
    appState().programDir = dir.path();
    appState().gs_firma = "1";
    appSchema().add(TableDef("fakvyst", "qvrj")
                        .c("doklad", 10)
                        .c("ico", 8)
                        .c("nazev", 40)
                        .d("dat_vyst")
                        .n("celkem", 14, 2)
                        .l("uhrazeno")
                        .unique("doklad", {"doklad"}, {}));
    if (createSystem() || createCompany("1")) return 1;
    fill();

    // The huge start value lets the first run replace it. Time and rows are copied together and so
    // belong to the same run, but the fastest opening and the fastest jump may come from different
    // runs.
    Figures open{1LL << 62, 0}, end{1LL << 62, 0}, all{1LL << 62, 0};
    for (int i = 0; i < kRuns; ++i) {
        const auto [o, e] = throughGrid();
        if (o.ms < open.ms) open = o;
        if (e.ms < end.ms) end = e;
        const Figures a = readingAll();
        if (a.ms < all.ms) all = a;
    }
    std::printf("%d invoices, %d columns, grid 800x600 (best of %d)\n", kRows, int(kFields.size()),
                kRuns);
    std::printf("%-34s %8lld ms %8lld rows read\n", "grid: open, first page shown",
                (long long)open.ms, (long long)open.rows);
    std::printf("%-34s %8lld ms %8lld rows read\n", "grid: Ctrl+End to the last row",
                (long long)end.ms, (long long)end.rows);
    std::printf("%-34s %8lld ms %8lld rows read\n", "reading every row of the cursor",
                (long long)all.ms, (long long)all.rows);
    // The rows ratio guards its divisor with 1; 50 rows read out of 100,000 would print as 0.0005.
    std::printf("first page / every row: time ratio %.3f, rows ratio %.4f\n",
                ratio(open.ms, all.ms), double(open.rows) / double(std::max<qint64>(all.rows, 1)));
    return 0;
}
