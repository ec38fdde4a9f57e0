// The list window over 100,000 partners: opening it (the table itself, first page shown),
// scrolling to its last row, and the incremental search (keys typed into CobHledej, the one
// rebuild a second later, the matching rows shown), against reading every row of the table
// and against the same search as one raw SQL statement. Best of three runs each.
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

#include "knih/core/appstate.h"
#include "knih/core/services.h"
#include "knih/data/dataset.h"
#include "knih/data/schemaupdate.h"
#include "knih/forms/fgrid.h"

using namespace zelvar::knih;

namespace {

constexpr int kRows = 100000;
constexpr int kRuns = 3;
const QString kTable = QStringLiteral("benchadresy");
// Names are "Firma" plus six digits, so the matches are 099900 to 099999. The text is in lower
// case because rawSearch compares it with lowered names. Its ten characters are also written out
// in main's printed line, which has to change with it.
const QString kTyped = QStringLiteral("firma 0999");  // contained in 100 names

// Quiet services: the list's waiting notice would be written for every build.
class QuietMessages : public Messages {
public:
    Answer messageBox(const MessageRequest& r) override {
        std::fprintf(stderr, "message: %s\n", qPrintable(r.text));
        return Answer::Ok;
    }
    void notice(const QString&, NoticeWait, int) override {}
    void clearNotice() override {}
};

class BenchList : public FGrid {
public:
    BenchList() : FGrid(QStringLiteral("benchadresy")) {
        p_source = kTable;
        for (const char* f : {"ico", "nazev", "mesto"}) {
            GridColumn c;
            c.name = QString::fromLatin1(f);
            c.caption = c.name;
            // The prefix has to equal the alias that dataEnvironment() gives the table, here the
            // table's own name; the column then reads, for example, benchadresy.nazev.
            c.controlSource = kTable + QLatin1Char('.') + c.name;
            Grid1->addColumn(c);
        }
        addSearchChoice(
            SearchChoice::name(QStringLiteral("Hledat název"), QStringLiteral("nazev")));
        CobHledej->show();
        Txtbox1->hide();
        Hledat->hide();
        Cobox1->hide();
    }
    // Counts calls of the virtual selgrid(action). throughList takes differences of it to tell
    // whether typing caused a rebuild. The using declaration keeps the base overload without
    // arguments callable, which the override would otherwise hide.
    int builds = 0;
    using FGrid::selgrid;
    void selgrid(const QString& action) override {
        ++builds;
        FGrid::selgrid(action);
    }

protected:
    QList<DataEntry> dataEnvironment() const override {
        return {{kTable, QStringLiteral("qvrs"), kTable, QStringLiteral("ico")}};
    }
};

void fill() {
    DataSet set;
    // The cursor itself is not needed afterwards; the call opens the table, and a failure ends the
    // program before the insert is tried.
    auto c = set.use(kTable);
    if (!c) std::exit(2);
    // Numbers and names follow i, so each is unique, while the town repeats every 300 rows. The
    // last row is "Firma 100000", outside the searched range.
    const auto n = set.work().exec(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
        "INSERT INTO benchadresy (guid, ico, nazev, mesto) "
        "SELECT printf('%08X-0000-0000-0000-%012X', i, i), printf('%08d', i), "
        "printf('Firma %06d', i), printf('Město %d', i % 300) FROM n",
        {kRows});
    if (!n) {
        std::fprintf(stderr, "%s\n", qPrintable(n.error().message));
        std::exit(3);
    }
}

// What rows counts depends on the phase: rows read for opening, jumping and rebuilding, rebuilds
// for typing, and matches for rawSearch. The large default time makes the first keepBest() call
// win.
struct Figures {
    qint64 ms = 1LL << 62;
    qint64 rows = 0;
    void keepBest(const Figures& f) {
        if (f.ms < ms) *this = f;
    }
};

struct Run {
    Figures open, end, typing, rebuild;
    qint64 matched = 0;
    int builds = 0;
};

// Pending events, such as those queued by show() or a key, run first; repaint() then paints
// synchronously, so a clock read after this call includes the drawing.
void paint(QWidget& w) {
    QCoreApplication::processEvents();
    w.repaint();
}

Run throughList() {
    Run r;
    QElapsedTimer clock;
    // The first figure covers constructing the window, start(), showing it and painting it. Each
    // run builds a new window, so the model's row counter belongs to this run alone.
    clock.start();
    auto* w = new BenchList;
    if (!w->start()) std::exit(4);
    w->show();
    paint(*w);
    r.open = {clock.restart(), w->Grid1->cursorModel()->rowsFetched()};

    QKeyEvent ctrlEnd(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
    QCoreApplication::sendEvent(w->Grid1, &ctrlEnd);
    paint(*w);
    r.end = {clock.restart(), w->Grid1->cursorModel()->rowsFetched() - r.open.rows};

    // Typing: each key changes the search text; none rebuilds the list.
    const int before = w->builds;
    w->Grid1->setFocus();
    for (qsizetype i = 0; i < kTyped.size(); ++i) {
        // The first key in the grid moves the focus into the search combo.
        QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(kTyped.at(i)));
        // sendEvent ignores the focus and delivers to the widget it is given, so from the second
        // key on the line edit has to be addressed directly. The events carry key code 0; the
        // character travels in their text.
        QWidget* target = i == 0 ? static_cast<QWidget*>(w->Grid1) : w->CobHledej->lineEdit();
        QCoreApplication::sendEvent(target, &key);
    }
    // The second value is a number of rebuilds, not rows; main prints it under that name.
    r.typing = {clock.restart(), w->builds - before};
    // The rebuild a second later: the timer's own work, timed alone.
    w->TimHledej->stop();
    // The counter is saved before the clock restarts, so only rows read by the rebuild are
    // reported and reading the counter is not timed.
    const qint64 read = w->Grid1->cursorModel()->rowsFetched();
    clock.restart();
    // With the timer stopped, the rebuild happens exactly here, and the event processing in
    // paint() cannot start a second one through it.
    w->selgrid();
    paint(*w);
    r.rebuild = {clock.elapsed(), w->Grid1->cursorModel()->rowsFetched() - read};
    // Counting comes after the time was taken, so it does not burden the rebuild figure. A list
    // without a source counts as 0 matches.
    r.matched = w->listSource() ? w->listSource()->count() : 0;
    r.builds = w->builds - before;
    delete w;
    return r;
}

Figures readingAll() {
    QElapsedTimer clock;
    clock.start();
    DataSet set;
    QList<DataEntry> e{{kTable, QStringLiteral("qvrs"), kTable, QStringLiteral("ico")}};
    if (set.open(e, QStringLiteral("bench"))) std::exit(5);
    Cursor& c = set.cursor(kTable);
    Figures f{0, 0};
    qint64 chars = 0;
    // The whole table is walked in the order of the list's own entry, reading the name and town of
    // each row.
    for (c.first(); !c.atEnd(); c.next()) {
        chars += c.text(QStringLiteral("nazev")).size() + c.text(QStringLiteral("mesto")).size();
        ++f.rows;
    }
    f.ms = clock.elapsed();
    if (chars < 0) std::exit(6);
    return f;
}

// The same search as one statement on the company file, rows counted.
Figures rawSearch() {
    QElapsedTimer clock;
    clock.start();
    DataSet set;
    auto c = set.use(kTable);
    if (!c) std::exit(7);
    // The leading % rules out an index lookup, so all 100,000 names are lowered and tested. ESCAPE
    // '!' would let a pattern quote % or _; the typed text contains none of the three characters
    // and is passed unescaped.
    const auto n =
        set.work().scalar(QStringLiteral("SELECT count(*) FROM (SELECT * FROM benchadresy WHERE "
                                         "unicode_lower(nazev) LIKE ? ESCAPE '!')"),
                          {QVariant(QStringLiteral("%") + kTyped + QStringLiteral("%"))});
    if (!n) std::exit(8);
    return {clock.elapsed(), n.value().toLongLong()};
}

double ratio(qint64 a, qint64 b) { return b > 0 ? double(a) / double(b) : 0.0; }

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    installDefaultServices();
    // Set after the default services are installed, so this is the object the list finds when it
    // reports something.
    services().messages = std::make_shared<QuietMessages>();
    QTemporaryDir dir;
    appState().programDir = dir.path();
    appState().gs_firma = "1";
    appSchema().add(TableDef(kTable, QStringLiteral("qvrs"))
                        .c(QStringLiteral("ico"), 8)
                        .c(QStringLiteral("nazev"), 40)
                        .c(QStringLiteral("mesto"), 30)
                        .unique(QStringLiteral("ico"), {QStringLiteral("ico")}, {})
                        .index(QStringLiteral("nazev"), {QStringLiteral("nazev")}));
    if (createSystem() || createCompany("1")) return 1;
    fill();

    Run best;
    Figures all, raw;
    // Every round measures all phases, and each phase keeps its own fastest run. The number of
    // matches is taken from the last round, as the data do not change between rounds.
    for (int i = 0; i < kRuns; ++i) {
        const Run r = throughList();
        best.open.keepBest(r.open);
        best.end.keepBest(r.end);
        best.typing.keepBest(r.typing);
        best.rebuild.keepBest(r.rebuild);
        best.matched = r.matched;
        best.builds = r.builds;
        all.keepBest(readingAll());
        raw.keepBest(rawSearch());
    }
    std::printf("%d partners, list window 800x520 (best of %d)\n", kRows, kRuns);
    std::printf("%-44s %8lld ms %8lld rows read\n", "list: open, the table itself shown",
                (long long)best.open.ms, (long long)best.open.rows);
    std::printf("%-44s %8lld ms %8lld rows read\n", "list: Ctrl+End to the last row",
                (long long)best.end.ms, (long long)best.end.rows);
    std::printf("%-44s %8lld ms %8lld rebuilds\n", "search: typing \"firma 0999\" (10 keys)",
                (long long)best.typing.ms, (long long)best.typing.rows);
    std::printf("%-44s %8lld ms %8lld rows matched, %lld rows read\n",
                "search: the rebuild a second later", (long long)best.rebuild.ms,
                (long long)best.matched, (long long)best.rebuild.rows);
    std::printf("%-44s %8lld ms %8lld rows\n", "reading every row of the table", (long long)all.ms,
                (long long)all.rows);
    std::printf("%-44s %8lld ms %8lld rows matched\n", "raw: the same search as one statement",
                (long long)raw.ms, (long long)raw.rows);
    std::printf("open / every row: time ratio %.3f, rows ratio %.4f\n", ratio(best.open.ms, all.ms),
                double(best.open.rows) / double(std::max<qint64>(all.rows, 1)));
    // The verdict looks at the rebuild alone, without the timer's delay before it: 999 ms prints
    // "within", 1000 ms "after".
    std::printf("search rebuild / raw statement: time ratio %.2f; answered %s a second\n",
                ratio(best.rebuild.ms, raw.ms), best.rebuild.ms < 1000 ? "within" : "after");
    return 0;
}
