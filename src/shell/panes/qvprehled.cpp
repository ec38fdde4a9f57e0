/*
 * Builds the company overview, the task list or an XML summary from the accounting tables.
 * Qvprehled::run reads an HTML template, has an Impl query the tables into plain structs such as
 * Figures and Task, turns these into Row lists and puts them in place of the template's row
 * paragraphs, then saves the page and reports the pane's next mode. The XML form takes the same
 * Figures but is returned as a string before the page is filled. The queries share one cursor
 * name, so a query has to be read out and closed before the next one starts.
 */
#include "shell/panes/qvprehled.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringList>
#include <QXmlStreamWriter>
#include <array>

#include "knih/access/accessservice.h"
#include "knih/core/appstate.h"
#include "knih/core/cp1250.h"
#include "knih/core/services.h"
#include "knih/data/dataset.h"
#include "knih/data/schema.h"
#include "knih/settings/variables.h"
#include "knih/settings/windowsettings.h"
#include "shell/panes/helppane.h"

namespace zelvar::shell::panes {

using knih::Date;
using knih::Decimal;
using knih::Value;

namespace {

// These index a Periods array. periodLabel, the ranges in singleEntry and the name prefixes in
// overviewXml follow the same order, so a change here has to be made in them too.
constexpr int kToday = 0, kMonth = 1, kYear = 2;
using Periods = std::array<Decimal, 3>;

bool anyNonZero(const Periods& p) { return !p[0].isZero() || !p[1].isZero() || !p[2].isZero(); }

struct Book {
    Decimal cislo;
    QString nazev, mena;
    Decimal balance, foreign;
};

// A row that is visible but has no books is still shown, with a total of zero; one that is not
// visible is left out of the page and the XML.
struct BookRow {
    bool visible = false;
    std::vector<Book> books;  // the counted ones
    Decimal total;
};

struct Outstanding {
    Decimal amount, overdue;
    // Both parts are tested because they can cancel out: 500 overdue and a credit of 500 not yet
    // due give an amount of 0 with 500 overdue.
    bool nonZero() const { return !amount.isZero() || !overdue.isZero(); }
};

struct Orders {
    Periods total, vybaveno;
};

struct Figures {
    Periods faktury, zalohove, zuctovane;
    Outstanding pohledavky, zalohy, zavazky, interni;
    BookRow bank, cash;
    // Set for the bookkeeping kinds "P" and "J"; otherwise revenues and costs are left out
    // altogether instead of appearing as zeros.
    bool books = false;
    Periods vynosy, naklady;
    Orders objvyst, objprij;
};

struct Task {
    QDate zahajeni;
    QString predmet, poznamka, stav;
};
struct CalendarRow {
    QDate datum;
    QString nazev, popis;
};

// Both texts are inserted into the page as HTML, so whoever builds a row must escape data from the
// tables first.
struct Row {
    QString title, text;
    bool emptyLineBefore = false;
};

QString periodLabel(int period, const QDate& today) {
    switch (period) {
        case kToday:
            return QStringLiteral("dnes");
        case kMonth:
            return QStringLiteral("za ") + getmonthname(today);
        default:
            return QStringLiteral("letos");
    }
}

// Leaves out periods with zero, and gives an empty text when all three are zero, by which
// overviewRows knows to drop the row. Sums of 0, 1500 and 20000 in April give a "za duben" entry
// and a "letos" entry.
QString periodList(const Periods& p, const QDate& today) {
    QStringList entries;
    for (int i = 0; i < 3; ++i)
        if (!p[i].isZero())
            entries << periodLabel(i, today) + QLatin1Char(' ') + overviewAmount(p[i]);
    return entries.join(QStringLiteral(", "));
}

QString outstandingText(const Outstanding& o) {
    return QStringLiteral("k dnešnímu dni ") + overviewAmount(o.amount) +
           QStringLiteral(", z toho po splatnosti ") + overviewAmount(o.overdue);
}

QString bookText(const BookRow& row) {
    QString text = overviewAmount(row.total);
    // A single book would only repeat the total, so the bracketed list appears from two books on.
    // The foreign amount follows after "/" only for a book with a currency.
    if (row.books.size() > 1) {
        QStringList parts;
        for (const Book& b : row.books) {
            QString part =
                htmlEscape(b.nazev.trimmed()) + QLatin1Char(' ') + overviewAmount(b.balance);
            if (!b.mena.trimmed().isEmpty())
                part +=
                    QStringLiteral(" /") + overviewAmount(b.foreign, htmlEscape(b.mena.trimmed()));
            parts << part;
        }
        text += QStringLiteral(" (") + parts.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    return text;
}

QString lines(const QString& text) {
    // Escaping comes first, or the line break tags would be escaped too. "\r\n" is reduced before
    // a lone "\r", otherwise one Windows line end would give two breaks.
    QString t = htmlEscape(text.trimmed());
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.replace(QLatin1Char('\n'), QStringLiteral("<br>"));
    return t;
}

QString dayMonth(const QDate& d) { return d.toString(QStringLiteral("dd.MM.")); }

// Escapes for like patterns: the prefix never acts as a pattern.
QString likePrefix(const QString& prefix) {
    QString p = prefix.trimmed();
    // The escape character itself is doubled first; done later, this would double the "!" put
    // before the other signs. " 6_1 " becomes "6!_1%", and the queries name "!" in their ESCAPE
    // clause.
    p.replace(QLatin1Char('!'), QStringLiteral("!!"));
    p.replace(QLatin1Char('%'), QStringLiteral("!%"));
    p.replace(QLatin1Char('_'), QStringLiteral("!_"));
    p.replace(QLatin1Char('['), QStringLiteral("!["));
    return p + QLatin1Char('%');
}

// Number text of the XML: plain decimal point, no grouping; zero gives no text.
QString xmlNumber(const Decimal& d) { return d.isZero() ? QString() : d.toString(); }

}  // namespace

QString getmonthname(const QDate& date) {
    static const QStringList names = {
        QStringLiteral("leden"),    QStringLiteral("únor"),     QStringLiteral("březen"),
        QStringLiteral("duben"),    QStringLiteral("květen"),   QStringLiteral("červen"),
        QStringLiteral("červenec"), QStringLiteral("srpen"),    QStringLiteral("září"),
        QStringLiteral("říjen"),    QStringLiteral("listopad"), QStringLiteral("prosinec")};
    // QDate gives month 0 for an invalid date, which would index at -1.
    return date.isValid() ? names.at(date.month() - 1) : QString();
}

QString weekdayName(const QDate& date) {
    static const QStringList names = {QStringLiteral("pondělí"), QStringLiteral("úterý"),
                                      QStringLiteral("středa"),  QStringLiteral("čtvrtek"),
                                      QStringLiteral("pátek"),   QStringLiteral("sobota"),
                                      QStringLiteral("neděle")};
    return date.isValid() ? names.at(date.dayOfWeek() - 1) : QString();
}

// The currency is put into the HTML as it is, so the caller escapes it, as bookText does.
// Non-breaking spaces in the formatted number become plain blanks.
QString overviewAmount(const Decimal& amount, const QString& currency) {
    QString text = amount.format(2, true);
    text.replace(QChar(0xA0), QLatin1Char(' '));
    return QStringLiteral("<b>") + text + QLatin1Char(' ') +
           (currency.isEmpty() ? QStringLiteral("Kč") : currency) + QStringLiteral("</b>");
}

QString htmlEscape(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
            case '&':
                out += QStringLiteral("&amp;");
                break;
            case '<':
                out += QStringLiteral("&lt;");
                break;
            case '>':
                out += QStringLiteral("&gt;");
                break;
            case '"':
                out += QStringLiteral("&quot;");
                break;
            case '\'':
                out += QStringLiteral("&#39;");
                break;
            // Braces are escaped because the template's placeholders are written in them.
            // fillPattern inserts the title before it looks for the text placeholder, so a task
            // named "{ukoly_text}" would otherwise have its name replaced by its own note.
            case '{':
                out += QStringLiteral("&#123;");
                break;
            case '}':
                out += QStringLiteral("&#125;");
                break;
            default:
                out += c;
        }
    }
    return out;
}

OverviewMode overviewMode(const QString& text) {
    const QString t = text.trimmed().toUpper();
    if (t == QLatin1String("UKOLY")) return OverviewMode::Ukoly;
    if (t == QLatin1String("TRESMONA_XML")) return OverviewMode::Xml;
    return OverviewMode::Prehled;
}

CompanyIdentity readCompanyIdentity(const QString& companyDir) {
    CompanyIdentity id;
    knih::VariableSet vars;
    if (vars.read(QDir(companyDir).filePath(QStringLiteral("uzivatel.mem"))) !=
        knih::ReadResult::Read)
        return id;
    id.exists = true;
    // A variable may hold a number or a text, and a number is turned into text here. A missing
    // variable or an array gives an empty text, which run leaves out of the identification.
    auto text = [&vars](const char* name) {
        const knih::Variable* v = vars.find(QString::fromLatin1(name));
        if (!v || knih::isArray(*v)) return QString();
        const Value& value = std::get<Value>(*v);
        if (auto n = std::get_if<Decimal>(&value)) return n->toString();
        return knih::textOf(value).trimmed();
    };
    id.nazev = text("p_adresa1u");
    id.ico = text("p_icou");
    id.dic = text("p_dicu");
    id.ucet = text("p_cisuctuu");
    id.kodBanky = text("p_kodbankyu");
    return id;
}

// The queries and the page of one run.
struct Qvprehled::Impl {
    knih::DataSet& set;
    const OverviewSources& src;
    QDate today;
    Date dToday, monthFrom, monthTo, yearFrom, yearTo;
    // Each query of this struct opens its result under this one name and closes it again, also
    // after a failure. A second query started while rows are still being read would take over the
    // same name.
    const QString work = QStringLiteral("c_qvprehled");

    // Month and year are whole calendar periods, not periods up to today. For 17 April 2024 they
    // are 1 to 30 April and 1 January to 31 December, so documents dated later in the month count
    // too.
    Impl(knih::DataSet& s, const OverviewSources& sources, const QDate& t)
        : set(s),
          src(sources),
          today(t),
          dToday(t),
          monthFrom(QDate(t.year(), t.month(), 1)),
          monthTo(QDate(t.year(), t.month(), t.daysInMonth())),
          yearFrom(QDate(t.year(), 1, 1)),
          yearTo(QDate(t.year(), 12, 31)) {}

    static bool declared(const QString& table) { return knih::appSchema().find(table) != nullptr; }

    // One aggregate: the first row's `column`, zero when the table is missing or the query fails.
    Decimal sum(const QString& table, const QString& sql, const QList<Value>& values,
                const QString& column) {
        if (!declared(table)) return {};
        const knih::Result<qint64> r = set.select(sql, values, work);
        Decimal out;
        if (r.ok()) {
            knih::Cursor& c = set.cursor(work);
            if (c.first()) out = c.number(column);
        }
        set.close(work);
        return out;
    }

    // The sum over the three periods of a date column; `where` and `values` restrict further.
    Periods periods(const QString& table, const QString& expr, const QString& column,
                    const QString& dateColumn, const QString& where, const QList<Value>& values) {
        Periods p;
        // Placeholders bind in text order: those in expr, those in where, then the dates. The
        // caller therefore lists values in that order, and the dates are appended last.
        const QString base =
            QStringLiteral("SELECT SUM(%1) AS %2 FROM %3 WHERE %4 AND ")
                .arg(expr, column, table, where.isEmpty() ? QStringLiteral("1 = 1") : where);
        p[kToday] = sum(table, base + dateColumn + QStringLiteral(" = ?"),
                        values + QList<Value>{dToday}, column);
        p[kMonth] = sum(
            table,
            base + dateColumn + QStringLiteral(" >= ? AND ") + dateColumn + QStringLiteral(" <= ?"),
            values + QList<Value>{monthFrom, monthTo}, column);
        p[kYear] = sum(
            table,
            base + dateColumn + QStringLiteral(" >= ? AND ") + dateColumn + QStringLiteral(" <= ?"),
            values + QList<Value>{yearFrom, yearTo}, column);
        return p;
    }

    // `stavpohzav` at today over the documents of `table` that `where` selects, with their
    // payment records in `payments` dated after today.
    Outstanding outstanding(const QString& table, const QString& where, const QString& payments) {
        // The open amount is the total less what is recorded as paid, and payments dated after
        // today are added back as not yet made. An invoice of 1000 with 400 recorded as paid, that
        // payment being dated tomorrow, gives 600 + 400 = 1000.
        Outstanding o;
        auto one = [&](const QString& extra, const QList<Value>& extraValues) {
            Decimal d =
                sum(table,
                    QStringLiteral("SELECT SUM(celkem - uhrazeno) AS celkem FROM %1 WHERE %2%3")
                        .arg(table, where, extra),
                    extraValues, QStringLiteral("celkem"));
            // The payment date stands before the inner condition in this query, so today is bound
            // ahead of the extra values.
            if (declared(payments))
                d += sum(payments,
                         QStringLiteral("SELECT SUM(cena) AS cena FROM %1 WHERE dat_uhrady > ? AND "
                                        "symbol IN (SELECT doklad FROM %2 WHERE %3%4)")
                             .arg(payments, table, where, extra),
                         QList<Value>{dToday} + extraValues, QStringLiteral("cena"));
            return d;
        };
        o.amount = one(QString(), {});
        // A document due today is not overdue yet.
        o.overdue = one(QStringLiteral(" AND dat_splat < ?"), {dToday});
        return o;
    }

    BookRow books(const QString& list, const QString& documents, const QString& bookColumn,
                  const QString& agenda, bool cash) {
        BookRow row;
        row.visible = src.canSee(agenda);
        if (!row.visible || !declared(list)) return row;
        const std::optional<Decimal> limit = src.bookLimit(agenda);
        // The whole list is copied out before any sums are made, because sum opens its own result
        // under the same name.
        std::vector<Book> all;
        const knih::Result<qint64> r = set.select(
            QStringLiteral(
                "SELECT cislo, nazev, mena, pocatstav, pocatstavz FROM %1 ORDER BY cislo")
                .arg(list),
            {}, work);
        if (r.ok()) {
            knih::Cursor& c = set.cursor(work);
            for (c.first(); !c.atEnd(); c.next())
                all.push_back({c.number(QStringLiteral("cislo")), c.text(QStringLiteral("nazev")),
                               c.text(QStringLiteral("mena")),
                               c.number(QStringLiteral("pocatstav")),
                               c.number(QStringLiteral("pocatstavz"))});
        }
        set.close(work);
        // For cash, druh 'P' adds and anything else, a missing druh included, subtracts. Bank
        // amounts are summed as they stand.
        const QString sign = cash ? QStringLiteral("CASE WHEN druh = 'P' THEN %1 ELSE -%1 END")
                                  : QStringLiteral("%1");
        for (Book& b : all) {
            // With a limit set, other books are skipped, so the total covers that one book only.
            if (limit && !(*limit == b.cislo)) continue;
            const QString sql = QStringLiteral("SELECT SUM(%1) AS %2 FROM %3 WHERE %4 = ?");
            // Adds the movements to the opening amount. A cash book opening with 1000, with 500 of
            // kind 'P' and 200 of another kind, ends at 1300.
            b.balance += sum(documents,
                             sql.arg(sign.arg(QStringLiteral("celkem")), QStringLiteral("celkem"),
                                     documents, bookColumn),
                             {b.cislo}, QStringLiteral("celkem"));
            b.foreign += sum(documents,
                             sql.arg(sign.arg(QStringLiteral("menacelkem")),
                                     QStringLiteral("menacelkem"), documents, bookColumn),
                             {b.cislo}, QStringLiteral("menacelkem"));
            // A book is dropped only when both amounts are zero; one with a foreign balance alone
            // stays in the list although it adds nothing to the total.
            if (b.balance.isZero() && b.foreign.isZero()) continue;
            row.total += b.balance;
            row.books.push_back(b);
        }
        return row;
    }

    Figures figures(const QString& typuc) {
        Figures f;
        // COALESCE makes a document without druh an ordinary one; a bare NOT IN would be unknown
        // for NULL and drop it. The two conditions exclude each other, so no invoice counts both
        // as ordinary and as advance.
        const QString ordinary = QStringLiteral("COALESCE(druh, '') NOT IN ('Z', 'R')");
        const QString advance = QStringLiteral("COALESCE(druh, '') IN ('Z', 'R')");
        f.faktury = periods(QStringLiteral("fakvyst"), QStringLiteral("celkem"),
                            QStringLiteral("celkem"), QStringLiteral("dat_vyst"), ordinary, {});
        f.zalohove = periods(QStringLiteral("fakvyst"), QStringLiteral("celkem"),
                             QStringLiteral("celkem"), QStringLiteral("dat_vyst"), advance, {});
        // The sign is turned: a zaloha of -300 counts as 300 settled. Only ordinary invoices with
        // a non-zero zaloha are taken.
        f.zuctovane =
            periods(QStringLiteral("fakvyst"), QStringLiteral("-zaloha"), QStringLiteral("zaloha"),
                    QStringLiteral("dat_vyst"), ordinary + QStringLiteral(" AND zaloha <> 0"), {});
        f.pohledavky = outstanding(QStringLiteral("fakvyst"), ordinary, QStringLiteral("fakvuhra"));
        f.zalohy = outstanding(QStringLiteral("fakvyst"), advance, QStringLiteral("fakvuhra"));
        f.zavazky = outstanding(QStringLiteral("fakprij"), ordinary, QStringLiteral("fakpuhra"));
        f.bank = books(QStringLiteral("sezbank"), QStringLiteral("banka"), QStringLiteral("banka"),
                       QStringLiteral("banka"), false);
        f.cash = books(QStringLiteral("sezpokl"), QStringLiteral("pokladna"),
                       QStringLiteral("pokladna"), QStringLiteral("pokladna"), true);
        f.interni = outstanding(QStringLiteral("interni"), QStringLiteral("druh = 'Z'"),
                                QStringLiteral("intuhra"));
        if (typuc == QLatin1String("P")) {
            f.books = true;
            const QString v =
                likePrefix(src.puparametr(QStringLiteral("pf_Vynosy"), QStringLiteral("6")));
            const QString n =
                likePrefix(src.puparametr(QStringLiteral("pf_Naklady"), QStringLiteral("5")));
            const QString on =
                QStringLiteral("(mucet LIKE ? ESCAPE '!' OR ducet LIKE ? ESCAPE '!')");
            // The prefix is bound three times: once for the CASE, twice for the two LIKE tests in
            // the condition. With prefix 6, an entry of 1000 with ducet 602 adds 1000 to revenues
            // and one with mucet 602 takes 1000 away; if both accounts match, mucet decides.
            f.vynosy = periods(
                QStringLiteral("ucdenik"),
                QStringLiteral("CASE WHEN mucet LIKE ? ESCAPE '!' THEN -cena ELSE cena END"),
                QStringLiteral("cena"), QStringLiteral("dat_zapisu"), on, {v, v, v});
            // Costs mirror this: a matching mucet adds and otherwise a matching ducet takes away,
            // so 300 with mucet 501 gives +300.
            f.naklady = periods(
                QStringLiteral("ucdenik"),
                QStringLiteral("CASE WHEN mucet LIKE ? ESCAPE '!' THEN cena ELSE -cena END"),
                QStringLiteral("cena"), QStringLiteral("dat_zapisu"), on, {n, n, n});
        } else if (typuc == QLatin1String("J")) {
            f.books = true;
            singleEntry(f);
        }
        // The fulfilled sum is a part of the total, picked by stav 'V'; both go by dat_vyst, not
        // by when the order was fulfilled.
        auto orders = [&](const QString& table) {
            Orders o;
            o.total = periods(table, QStringLiteral("celkem"), QStringLiteral("celkem"),
                              QStringLiteral("dat_vyst"), {}, {});
            o.vybaveno = periods(table, QStringLiteral("celkem"), QStringLiteral("celkem"),
                                 QStringLiteral("dat_vyst"), QStringLiteral("stav = 'V'"), {});
            return o;
        };
        f.objvyst = orders(QStringLiteral("objvyst"));
        f.objprij = orders(QStringLiteral("objprij"));
        return f;
    }

    // Single entry: revenues are the codes 1 to 9, costs 21 to 29 (the digits after the letter).
    void singleEntry(Figures& f) {
        if (!declared(QStringLiteral("pendenik"))) return;
        const std::array<std::pair<Date, Date>, 3> ranges = {
            std::pair{dToday, dToday}, std::pair{monthFrom, monthTo}, std::pair{yearFrom, yearTo}};
        for (int i = 0; i < 3; ++i) {
            const knih::Result<qint64> r = set.select(
                QStringLiteral("SELECT kod, SUM(cena) AS cena FROM pendenik WHERE dat_zapisu >= ? "
                               "AND dat_zapisu <= ? GROUP BY kod"),
                {ranges[i].first, ranges[i].second}, work);
            if (r.ok()) {
                knih::Cursor& c = set.cursor(work);
                for (c.first(); !c.atEnd(); c.next()) {
                    const QString kod = c.text(QStringLiteral("kod")).trimmed();
                    bool ok = false;
                    // Only the second and third characters are read: "A05" gives 5 and counts as
                    // revenue, "A215" gives 21 and counts as a cost. Numbers from 10 to 20 and
                    // from 30 up count as neither.
                    const int number = kod.mid(1, 2).toInt(&ok);
                    // A code such as "A5" would parse as 5, so the length is tested separately.
                    if (!ok || kod.size() < 3) continue;
                    if (number >= 1 && number <= 9) f.vynosy[i] += c.number(QStringLiteral("cena"));
                    if (number >= 21 && number <= 29)
                        f.naklady[i] += c.number(QStringLiteral("cena"));
                }
            }
            set.close(work);
        }
    }

    std::vector<Task> tasks(const QString& heslo) {
        std::vector<Task> out;
        if (!declared(QStringLiteral("ukoly"))) return out;
        // COALESCE keeps tasks without a state; a plain comparison with NULL would drop them.
        QString sql = QStringLiteral(
            "SELECT zahajeni, predmet, poznamka, stav FROM ukoly WHERE COALESCE(stav, '') <> 'D'");
        QList<Value> values;
        // An empty heslo puts no limit on whose tasks are listed. Otherwise a task is taken when v
        // or k equals it or when k is empty. The brackets are needed, as AND binds more tightly
        // than OR and tasks in state 'D' would slip in.
        if (!heslo.isEmpty()) {
            sql += QStringLiteral(" AND (v = ? OR k = ? OR COALESCE(k, '') = '')");
            values = {heslo, heslo};
        }
        sql += QStringLiteral(" ORDER BY zahajeni");
        if (set.select(sql, values, work).ok()) {
            knih::Cursor& c = set.cursor(work);
            for (c.first(); !c.atEnd(); c.next())
                out.push_back(
                    {c.date(QStringLiteral("zahajeni")).qdate(), c.text(QStringLiteral("predmet")),
                     c.text(QStringLiteral("poznamka")), c.text(QStringLiteral("stav")).trimmed()});
        }
        set.close(work);
        return out;
    }

    std::vector<CalendarRow> calendar() {
        std::vector<CalendarRow> out;
        if (!declared(QStringLiteral("dankalendar"))) return out;
        // Both ends are included, so this covers 15 days: on 17 April, the 17th to 1 May.
        if (set.select(
                   QStringLiteral("SELECT datum, nazev, popis FROM dankalendar WHERE datum >= ? "
                                  "AND datum <= ? ORDER BY datum"),
                   {dToday, Date(today.addDays(14))}, work)
                .ok()) {
            knih::Cursor& c = set.cursor(work);
            for (c.first(); !c.atEnd(); c.next())
                out.push_back({c.date(QStringLiteral("datum")).qdate(),
                               c.text(QStringLiteral("nazev")), c.text(QStringLiteral("popis"))});
        }
        set.close(work);
        return out;
    }

    QString companyName() {
        if (!declared(QStringLiteral("firmy"))) return {};
        const knih::TableDef* def = knih::appSchema().find(QStringLiteral("firmy"));
        const knih::ColumnDef* cislo = def->findColumn(QStringLiteral("cislo"));
        const QString firma = knih::appState().gs_firma.trimmed();
        // The key is given the type of the column as the schema declares it. For a numeric cislo,
        // a text that is no number becomes 0.
        Value key = firma;
        if (cislo && cislo->isNumber()) key = Decimal::parse(firma).value_or(Decimal());
        QString name;
        if (set.select(QStringLiteral("SELECT nazev FROM firmy WHERE cislo = ?"), {key}, work)
                .ok()) {
            knih::Cursor& c = set.cursor(work);
            // No matching row leaves the name empty, and run can then fall back to the company's
            // number.
            if (c.first()) name = c.text(QStringLiteral("nazev")).trimmed();
        }
        set.close(work);
        return name;
    }
};

namespace {

std::vector<Row> overviewRows(const Figures& f, const QDate& today) {
    std::vector<Row> rows;
    auto add = [&rows](const QString& title, const QString& text, bool emptyLine = false) {
        rows.push_back({title, text, emptyLine});
    };
    // These three rows vanish when their periods are all zero, while receivables and payables
    // below are listed even at zero.
    if (const QString t = periodList(f.faktury, today); !t.isEmpty())
        add(QStringLiteral("Faktury"), t);
    if (const QString t = periodList(f.zalohove, today); !t.isEmpty())
        add(QStringLiteral("Zálohové faktury"), t);
    if (const QString t = periodList(f.zuctovane, today); !t.isEmpty())
        add(QStringLiteral("Zúčtované zálohy"), t);
    add(QStringLiteral("Pohledávky"), outstandingText(f.pohledavky));
    if (f.zalohy.nonZero()) add(QStringLiteral("Neuhrazené zálohy"), outstandingText(f.zalohy));
    add(QStringLiteral("Závazky"), outstandingText(f.zavazky));
    if (f.bank.visible) add(QStringLiteral("Stav bankovních účtů"), bookText(f.bank), true);
    if (f.cash.visible) add(QStringLiteral("Stav hotovosti"), bookText(f.cash));
    if (f.interni.nonZero())
        add(QStringLiteral("Závazky (interní doklady)"), outstandingText(f.interni));
    if (f.books) {
        Periods rozdil;
        for (int i = 0; i < 3; ++i)
            if (!f.vynosy[i].isZero() || !f.naklady[i].isZero())
                rozdil[i] = f.vynosy[i] - f.naklady[i];
        // The empty line before this group belongs to whichever row is written first, so the flag
        // is cleared only after a row has really been added.
        bool first = true;
        auto bookRow = [&](const QString& title, const QString& text) {
            if (text.isEmpty()) return;
            add(title, text, first);
            first = false;
        };
        bookRow(QStringLiteral("Výnosy"), periodList(f.vynosy, today));
        bookRow(QStringLiteral("Náklady"), periodList(f.naklady, today));
        // The difference is listed wherever either side is non-zero, a zero difference too.
        QStringList entries;
        for (int i = 0; i < 3; ++i)
            if (!f.vynosy[i].isZero() || !f.naklady[i].isZero())
                entries << periodLabel(i, today) + QLatin1Char(' ') + overviewAmount(rozdil[i]);
        bookRow(QStringLiteral("Rozdíl"), entries.join(QStringLiteral(", ")));
    }
    bool firstOrders = true;
    auto orderRow = [&](const QString& title, const Orders& o) {
        QStringList entries;
        // A period is listed when either figure is non-zero, so orders of 5000 with nothing
        // fulfilled still show a zero in the brackets.
        for (int i = 0; i < 3; ++i)
            if (!o.total[i].isZero() || !o.vybaveno[i].isZero())
                entries << periodLabel(i, today) + QLatin1Char(' ') + overviewAmount(o.total[i]) +
                               QStringLiteral(" (vybaveno ") + overviewAmount(o.vybaveno[i]) +
                               QLatin1Char(')');
        if (entries.isEmpty()) return;
        add(title, entries.join(QStringLiteral(", ")), firstOrders);
        firstOrders = false;
    };
    orderRow(QStringLiteral("Objednávky"), f.objvyst);
    orderRow(QStringLiteral("Zakázky"), f.objprij);
    return rows;
}

std::vector<Row> taskRows(const std::vector<Task>& tasks) {
    std::vector<Row> rows;
    static const QHash<QString, QString> states = {
        {QStringLiteral("P"), QStringLiteral("probíhá")},
        {QStringLiteral("S"), QStringLiteral("splněno")},
        {QStringLiteral("O"), QStringLiteral("odmítnuto")}};
    for (const Task& t : tasks) {
        QString title = weekdayName(t.zahajeni) + QLatin1Char(' ') + dayMonth(t.zahajeni) +
                        QLatin1Char(' ') + htmlEscape(t.predmet.trimmed());
        if (states.contains(t.stav))
            title += QStringLiteral(" <font color=\"#FF0000\">(") + states.value(t.stav) +
                     QStringLiteral(")</font>");
        const QString note = t.poznamka.trimmed();
        rows.push_back({title, note.isEmpty() ? QString() : QStringLiteral("- ") + lines(note)});
    }
    // An empty list still yields one row with a message. It serves the overview, as the task page
    // stops earlier in run when there are no tasks.
    if (rows.empty()) rows.push_back({QString(), QStringLiteral("Nejsou žádné úkoly")});
    return rows;
}

std::vector<Row> calendarRows(const std::vector<CalendarRow>& cal) {
    std::vector<Row> rows;
    for (const CalendarRow& c : cal)
        rows.push_back({weekdayName(c.datum) + QLatin1Char(' ') + dayMonth(c.datum) +
                            QLatin1Char(' ') + htmlEscape(c.nazev.trimmed()),
                        lines(c.popis)});
    if (rows.empty()) rows.push_back({QStringLiteral("Aktualizujte daňový kalendář"), QString()});
    return rows;
}

// A row pattern of the template: the paragraph holding the pair of placeholders.
struct Pattern {
    QString popis, text;  // placeholders
    QString paragraph;    // the pattern as found
    QString sentinel;     // what stands in the page until the rows are inserted
};

// Cuts the paragraph around `popis` out of the page, leaving the sentinel.
bool cutPattern(QString& page, Pattern& p) {
    // The search runs from the placeholder outwards, back to the nearest opening tag and forward
    // to the first closing one. If any part is missing the page is untouched and the paragraph
    // stays empty, so that fillPattern later returns nothing.
    const int at = page.indexOf(p.popis);
    if (at < 0) return false;
    // The character after "p" is checked so that tags such as pre or param do not match.
    static const QRegularExpression open(QStringLiteral("<p[\\s>]"),
                                         QRegularExpression::CaseInsensitiveOption);
    const int start = page.lastIndexOf(open, at);
    const int close = page.indexOf(QStringLiteral("</p>"), at, Qt::CaseInsensitive);
    if (start < 0 || close < 0) return false;
    const int end = close + 4;
    p.paragraph = page.mid(start, end - start);
    page.replace(start, end - start, p.sentinel);
    return true;
}

QString fillPattern(const Pattern& p, const std::vector<Row>& rows) {
    if (p.paragraph.isEmpty()) return {};
    QStringList out;
    for (const Row& r : rows) {
        QString para = p.paragraph;
        para.replace(p.popis, r.title);
        para.replace(p.text, r.text);
        out << (r.emptyLineBefore ? QStringLiteral("<br>\n") : QString()) + para;
    }
    // With no rows the paragraph is kept but emptied, which is how the task page blanks the
    // overview and calendar parts.
    if (rows.empty()) {
        QString para = p.paragraph;
        para.replace(p.popis, QString());
        para.replace(p.text, QString());
        out << para;
    }
    return out.join(QLatin1Char('\n'));
}

// Characters the page's code page cannot hold become character references.
QByteArray encodePage(const QString& page) {
    QString out;
    out.reserve(page.size());
    for (QChar c : page) {
        // A character is kept if it survives the way to CP1250 and back. A Greek capital omega
        // does not and becomes a reference with the number 937. The step runs after the data is
        // escaped, so the "&" added here is not escaped again.
        if (c.unicode() < 128 || knih::fromCp1250(knih::toCp1250(QString(c))) == QString(c))
            out += c;
        else
            out += QStringLiteral("&#%1;").arg(c.unicode());
    }
    return knih::toCp1250(out);
}

void appendText(QXmlStreamWriter& w, const QString& name, const QString& value) {
    const QString v = value.trimmed();
    if (v.isEmpty())
        w.writeEmptyElement(name);
    else
        w.writeTextElement(name, v);
}

void appendBooks(QXmlStreamWriter& w, const QString& root, const QString& list, const QString& item,
                 const BookRow& row) {
    w.writeStartElement(root);
    w.writeStartElement(list);
    for (const Book& b : row.books) {
        w.writeStartElement(item);
        appendText(w, QStringLiteral("Nazev"), b.nazev);
        appendText(w, QStringLiteral("Celkem"), xmlNumber(b.balance));
        appendText(w, QStringLiteral("Mena"),
                   b.mena.trimmed().isEmpty() ? QStringLiteral("CZK") : b.mena);
        appendText(w, QStringLiteral("CelkemMena"), xmlNumber(b.foreign));
        w.writeEndElement();
    }
    w.writeEndElement();
    appendText(w, QStringLiteral("Celkem"), xmlNumber(row.total));
    w.writeEndElement();
}

QString overviewXml(const Figures& f, const CompanyIdentity& id, const QString& agenda,
                    const QDateTime& now) {
    QString xml;
    QXmlStreamWriter w(&xml);
    w.setAutoFormatting(true);
    w.writeStartDocument(QStringLiteral("1.0"));
    w.writeStartElement(QStringLiteral("ZelvarickyPrehled"));
    if (id.exists) appendText(w, QStringLiteral("NazevFirmy"), id.nazev);
    if (!agenda.isEmpty()) appendText(w, QStringLiteral("NazevAgendy"), agenda);
    appendText(w, QStringLiteral("DatumPrehledu"),
               now.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")));
    static const std::array<QString, 3> prefix = {QStringLiteral("Datum"), QStringLiteral("Mesic"),
                                                  QStringLiteral("Rok")};
    w.writeStartElement(QStringLiteral("FakturyVystavene"));
    // All three periods are written even when zero; xmlNumber then gives an empty text and
    // appendText an empty element.
    for (int i = 0; i < 3; ++i) {
        appendText(w, prefix[i] + QStringLiteral("Celkem"), xmlNumber(f.faktury[i]));
        appendText(w, prefix[i] + QStringLiteral("ZalohyCelkem"), xmlNumber(f.zalohove[i]));
        appendText(w, prefix[i] + QStringLiteral("ZuctovaneCelkem"), xmlNumber(f.zuctovane[i]));
    }
    appendText(w, QStringLiteral("Neuhrazeno"), xmlNumber(f.pohledavky.amount));
    appendText(w, QStringLiteral("PoSplatnosti"), xmlNumber(f.pohledavky.overdue));
    if (f.zalohy.nonZero()) {
        appendText(w, QStringLiteral("ZalohyNeuhrazeno"), xmlNumber(f.zalohy.amount));
        appendText(w, QStringLiteral("ZalohyPoSplatnosti"), xmlNumber(f.zalohy.overdue));
    }
    w.writeEndElement();
    w.writeStartElement(QStringLiteral("FakturyPrijate"));
    appendText(w, QStringLiteral("Neuhrazeno"), xmlNumber(f.zavazky.amount));
    appendText(w, QStringLiteral("PoSplatnosti"), xmlNumber(f.zavazky.overdue));
    w.writeEndElement();
    if (f.bank.visible)
        appendBooks(w, QStringLiteral("Banka"), QStringLiteral("Ucty"), QStringLiteral("Ucet"),
                    f.bank);
    if (f.cash.visible)
        appendBooks(w, QStringLiteral("Hotovost"), QStringLiteral("Pokladny"),
                    QStringLiteral("Pokladna"), f.cash);
    if (f.interni.nonZero()) {
        w.writeStartElement(QStringLiteral("InterniZavazky"));
        appendText(w, QStringLiteral("Neuhrazeno"), xmlNumber(f.interni.amount));
        appendText(w, QStringLiteral("PoSplatnosti"), xmlNumber(f.interni.overdue));
        w.writeEndElement();
    }
    if (f.books) {
        Periods rozdil;
        for (int i = 0; i < 3; ++i) rozdil[i] = f.vynosy[i] - f.naklady[i];
        // The entries point to f and to the local rozdil, so they are good only inside this block.
        // Obrat and Vynosy carry the same figures.
        const std::array<std::pair<QString, const Periods*>, 4> lists = {
            std::pair{QStringLiteral("Obrat"), &f.vynosy},
            std::pair{QStringLiteral("Vynosy"), &f.vynosy},
            std::pair{QStringLiteral("Naklady"), &f.naklady},
            std::pair{QStringLiteral("VynosyNakladyRozdil"), &rozdil}};
        for (const auto& [name, p] : lists) {
            w.writeStartElement(name);
            for (int i = 0; i < 3; ++i)
                appendText(w, prefix[i] + QStringLiteral("Celkem"), xmlNumber((*p)[i]));
            w.writeEndElement();
        }
    }
    auto orders = [&](const QString& name, const Orders& o) {
        // The element is opened at the first period with a figure, so an order list without any
        // leaves no trace, and the end tag is written only if a start was.
        bool open = false;
        for (int i = 0; i < 3; ++i) {
            if (o.total[i].isZero() && o.vybaveno[i].isZero()) continue;
            if (!open) w.writeStartElement(name);
            open = true;
            appendText(w, prefix[i] + QStringLiteral("Celkem"), xmlNumber(o.total[i]));
            appendText(w, prefix[i] + QStringLiteral("Vybaveno"), xmlNumber(o.vybaveno[i]));
        }
        if (open) w.writeEndElement();
    };
    orders(QStringLiteral("ObjednavkyVystavene"), f.objvyst);
    orders(QStringLiteral("ObjednavkyPrijate"), f.objprij);
    w.writeEndElement();
    w.writeEndDocument();
    // QXmlStreamWriter writes no encoding into a QString; the document is UTF-8 text.
    xml.replace(QStringLiteral("<?xml version=\"1.0\"?>"),
                QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    return xml;
}

}  // namespace

Qvprehled::Qvprehled(knih::DataSet& set, OverviewSources sources)
    : set_(set), sources_(std::move(sources)) {
    // The default lambdas share ownership of the access service, which therefore lives as long as
    // either of them. It is given the address of the data set, which must stay valid as long.
    auto access = std::make_shared<knih::AccessService>(&set_);
    if (!sources_.canSee)
        sources_.canSee = [access](const QString& agenda) {
            return access->useraccess(agenda, true).level != knih::kLevelZadny;
        };
    if (!sources_.bookLimit)
        sources_.bookLimit = [access](const QString& agenda) -> std::optional<Decimal> {
            const knih::AccessResult r = access->useraccess(agenda, true);
            // No value means no limit: Impl::books then counts all books of the agenda. A number
            // names the one book that counts.
            if (!r.denikaccess || knih::isEmptyValue(*r.denikaccess)) return std::nullopt;
            if (auto n = std::get_if<Decimal>(&*r.denikaccess)) return *n;
            return Decimal::parse(knih::textOf(*r.denikaccess));
        };
    if (!sources_.identity)
        sources_.identity = [] { return readCompanyIdentity(knih::appState().companyDir()); };
    if (!sources_.puparametr)
        sources_.puparametr = [](const QString& variable, const QString& defaultValue) {
            knih::WindowSettings settings(QStringLiteral("qvprehled"), nullptr, nullptr);
            const Value v =
                settings.getparametr(QStringLiteral("puparametry"), variable,
                                     knih::ParameterWindowCall{QStringLiteral("puparametry"),
                                                               {QStringLiteral("INITULOZ")}},
                                     Value(defaultValue));
            const QString text = knih::textOf(v).trimmed();
            // A blank setting falls back to the default; as a prefix it would turn into "%" in
            // likePrefix and match any account.
            return text.isEmpty() ? defaultValue : text;
        };
}

OverviewResult Qvprehled::run(const OverviewRequest& request) {
    OverviewResult result;
    // Set before the first return, so that the pane's mode comes back as it was unless a page is
    // written.
    result.infoplocha = request.p_infoplocha;
    const knih::AppState& st = knih::appState();
    const QString templatePath =
        request.templatePath.isEmpty()
            ? QDir(st.dataDir()).filePath(QStringLiteral("InitOst/přehled.htm"))
            : request.templatePath;
    QFile file(templatePath);
    // Without a readable template nothing is done, not even for the XML form, and the result stays
    // unwritten.
    if (!file.exists() || !file.open(QIODevice::ReadOnly)) return result;
    const QString templateText = knih::fromCp1250(file.readAll());
    file.close();

    knih::messages().notice(kTextGenerating, knih::NoticeWait::NoWait);
    // The destructor takes the notice away on every way out below, early returns included.
    struct Clear {
        ~Clear() { knih::messages().clearNotice(); }
    } clear;

    OverviewMode mode = request.mode;
    if (mode == OverviewMode::Prehled && !sources_.canSee(QStringLiteral("ucetnictvi")))
        mode = OverviewMode::Ukoly;
    const bool taskPage = mode == OverviewMode::Ukoly;

    // The clock is read once, so that the queries, the labels and the XML time stamp agree even
    // around midnight.
    const QDateTime now = knih::clock().now();
    Impl impl(set_, sources_, now.date());
    const std::vector<Task> tasks = impl.tasks(request.p_heslo);
    // Only the task page stops here; the overview goes on and shows a message row instead.
    // nomessage suppresses the message, not the early end.
    if (taskPage && tasks.empty()) {
        if (!request.nomessage) knih::messages().info(kTextNoTasksRight);
        return result;
    }

    QString page = templateText;
    if (taskPage) {
        page.replace(kTitleOverview, kTitleTasks);
        page.remove(QStringLiteral("Úkoly:"));
        page.remove(QStringLiteral("Daňový kalendář:"));
        // This has to come before the picture folder is put in place of "images/", after which the
        // name would no longer be found.
        page.remove(QStringLiteral("images/pozadi-container.gif"));
    }

    Figures f;
    // On the task page these queries are skipped and f stays at its empty values; overviewRows is
    // not called for it either.
    if (!taskPage) f = impl.figures(st.g_typuc.trimmed().toUpper());
    const CompanyIdentity id = sources_.identity();
    const QString agendaName = impl.companyName();
    // The XML goes back in the result only: no file is written, and file, url and title stay
    // unset.
    if (mode == OverviewMode::Xml) {
        result.xml = overviewXml(f, id, agendaName, now);
        result.written = true;
        return result;
    }

    // The pictures come from Data/InitOst/přehled_gif; the page itself lives elsewhere.
    const QString pictures =
        QUrl::fromLocalFile(QDir(st.dataDir()).filePath(QStringLiteral("InitOst/přehled_gif/")))
            .toString();
    page.replace(QStringLiteral("images/"), pictures);

    // The placeholders are cut out first, so no inserted text is ever read as one.
    Pattern overview{QStringLiteral("{prehled_popis}"),
                     QStringLiteral("{prehled_text}"),
                     {},
                     QStringLiteral("\x01"
                                    "1\x01")};
    // The literals are split because a hex escape takes in all hex digits that follow: "\x012"
    // would be one character, not the control character and a "2".
    Pattern taskPattern{QStringLiteral("{ukoly_popis}"),
                        QStringLiteral("{ukoly_text}"),
                        {},
                        QStringLiteral("\x01"
                                       "2\x01")};
    Pattern calendarPattern{QStringLiteral("{kalendar_popis}"),
                            QStringLiteral("{kalendar_text}"),
                            {},
                            QStringLiteral("\x01"
                                           "3\x01")};
    for (Pattern* p : {&overview, &taskPattern, &calendarPattern}) cutPattern(page, *p);
    page.replace(QStringLiteral("{firma}"), QStringLiteral("\x01"
                                                           "4\x01"));
    page.replace(QStringLiteral("{identifikace}"), QStringLiteral("\x01"
                                                                  "5\x01"));

    QString firma, identifikace;
    if (!taskPage) {
        // The name comes from the company's file, else from the firmy table, else it is built from
        // the number, as "Firma 12".
        firma = id.nazev.trimmed();
        if (firma.isEmpty()) firma = agendaName;
        if (firma.isEmpty()) firma = QStringLiteral("Firma ") + st.gs_firma.trimmed();
        QString ident;
        // Each part brings its own leading ", " and the first is cut off at the end. IČ 123, no
        // DIČ and account 456 with bank 0100 give ", IČ 123, účet 456/0100" and then "IČ 123, účet
        // 456/0100". The bank code is used only with an account.
        if (!id.ico.isEmpty()) ident += QStringLiteral(", IČ ") + id.ico;
        if (!id.dic.isEmpty()) ident += QStringLiteral(", DIČ ") + id.dic;
        if (!id.ucet.isEmpty()) {
            ident += QStringLiteral(", účet ") + id.ucet;
            if (!id.kodBanky.isEmpty()) ident += QLatin1Char('/') + id.kodBanky;
        }
        if (!ident.isEmpty()) {
            firma += QStringLiteral(", ");
            ident.remove(0, 2);
        }
        firma = htmlEscape(firma);
        identifikace = htmlEscape(ident);
    }

    page.replace(overview.sentinel, fillPattern(overview, taskPage ? std::vector<Row>{}
                                                                   : overviewRows(f, impl.today)));
    page.replace(taskPattern.sentinel, fillPattern(taskPattern, taskRows(tasks)));
    // The calendar is queried only for the overview; the empty list blanks its paragraph on the
    // task page.
    page.replace(calendarPattern.sentinel,
                 fillPattern(calendarPattern,
                             taskPage ? std::vector<Row>{} : calendarRows(impl.calendar())));
    page.replace(QStringLiteral("\x01"
                                "4\x01"),
                 firma);
    page.replace(QStringLiteral("\x01"
                                "5\x01"),
                 identifikace);

    // By default this is the file that HelpPane::update deletes once the pane returns to help.
    const QString out =
        request.outputPath.isEmpty() ? overviewFilePath(request.station) : request.outputPath;
    QDir().mkpath(QFileInfo(out).absolutePath());
    // QSaveFile writes to a temporary file and puts it in place at commit, so a failure leaves an
    // earlier page whole and written stays false.
    QSaveFile save(out);
    if (!save.open(QIODevice::WriteOnly)) return result;
    save.write(encodePage(page));
    if (!save.commit()) return result;

    result.written = true;
    result.file = out;
    // html keeps the Unicode text, without the character references that encodePage puts into the
    // file.
    result.html = page;
    result.url = QUrl::fromLocalFile(QFileInfo(out).absoluteFilePath());
    result.title = taskPage ? kTitleTasks : kTitleOverview;
    // NEZZACNEME moves on to NEZZACNEMEPREHLED, a mode in which HelpPane::update changes nothing.
    // A silent run gives PREHLED, which keeps the page for one update; any other run leaves the
    // mode as it came in.
    if (request.p_infoplocha == kModeNezzacneme)
        result.infoplocha = kModeNezzacnemePrehled;
    else if (request.nomessage)
        result.infoplocha = kModePrehled;
    return result;
}

}  // namespace zelvar::shell::panes
