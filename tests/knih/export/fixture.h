// What the export tests share: a company with a list table `seznam` of a few invoices (text,
// amount, date, logical, memo), the catalog tables the labels read and order documents, the
// list's columns, and a reader of RFC 4180 text.
#pragma once

#include <gtest/gtest.h>

#include <QFile>

#include "fakes.h"
#include "knih/core/appstate.h"
#include "knih/core/cp1250.h"
#include "knih/data/dataset.h"
#include "knih/data/schema.h"
#include "knih/data/schemaupdate.h"
#include "knih/export/listcolumns.h"

namespace zelvar::testing {

// SetUp calls this before every test, but appSchema() lasts for the whole process, so the static
// flag lets the tables be declared once. Without it the second test would add the same names
// again.
inline void declareExportTables() {
    static bool done = false;
    if (done) return;
    done = true;
    Schema& s = appSchema();
    // The writers tests spell out these columns by name, order and width, in the CSV header and in
    // the DBF layout, so a change here must be carried over to those expectations.
    s.add(TableDef(QStringLiteral("seznam"), QStringLiteral("qvrj"))
              .c(QStringLiteral("doklad"), 10, RefKind::Document)
              .c(QStringLiteral("nazev"), 40)
              .n(QStringLiteral("celkem"), 14, 2)
              .d(QStringLiteral("dat_vyst"))
              .l(QStringLiteral("uhrazeno"))
              .m(QStringLiteral("poznamka"))
              .c(QStringLiteral("ico"), 10, RefKind::Partner)
              .index(QStringLiteral("doklad"), {QStringLiteral("doklad")})
              .index(QStringLiteral("nazev"), {QStringLiteral("nazev")}));
    s.add(TableDef(QStringLiteral("katalog"), QStringLiteral("qvrs"))
              .c(QStringLiteral("klic"), 20, RefKind::Catalog)
              .c(QStringLiteral("nazev"), 40)
              .c(QStringLiteral("ean"), 13)
              .n(QStringLiteral("cena"), 14, 2)
              .index(QStringLiteral("klic"), {QStringLiteral("klic")}, true));
    // Further codes of a catalog item, tied to it by the guid of the `katalog` row and not by
    // `klic`. A row may fill `kod` and leave `ean` empty.
    s.add(TableDef(QStringLiteral("katkody"), QStringLiteral("qvrs"))
              .c(QStringLiteral("katalog_guid"), 36)
              .c(QStringLiteral("kod"), 25)
              .c(QStringLiteral("ean"), 30));
    s.add(TableDef(QStringLiteral("objvyst"), QStringLiteral("qvrj"))
              .c(QStringLiteral("doklad"), 10, RefKind::Document)
              .c(QStringLiteral("sklad"), 10));
    // `symbol` holds the number of the order the item belongs to, and `radek` gives its place
    // within that order.
    s.add(TableDef(QStringLiteral("ovpoloz"), QStringLiteral("qvrj"))
              .c(QStringLiteral("symbol"), 10, RefKind::Document)
              .n(QStringLiteral("radek"), 4, 0)
              .c(QStringLiteral("klic"), 20, RefKind::Catalog)
              .n(QStringLiteral("mnozstvi"), 12, 3));
}

using Row = QList<std::pair<QString, Value>>;

// Amounts are written as text so that a value such as 1234.50 does not pass through a binary
// floating-point number.
inline Decimal dec(const char* text) { return Decimal::fromString(QString::fromUtf8(text)); }

class ExportCompanyTest : public ::testing::Test {
protected:
    // The tables have to be declared before createCompany, and gs_firma names the same company 12
    // that is created. The create functions return an error that tests false on success, hence
    // ASSERT_FALSE.
    void SetUp() override {
        declareExportTables();
        appState().gs_firma = QStringLiteral("12");
        appState().g_firnazev = QStringLiteral("Pekárna Šťastný s.r.o.");
        ASSERT_FALSE(createSystem());
        ASSERT_FALSE(createCompany(QStringLiteral("12")));
    }

    // Opens one table into `set`. The alias is read from the entry after the call, and an error is
    // reported as a test failure with its message.
    Cursor& open(const QString& table, const QString& stem, const QString& order = {}) {
        QList<DataEntry> entries{{table, stem, table, order}};
        const DbError e = set.open(entries, QStringLiteral("test"));
        EXPECT_FALSE(e) << e.message.toStdString();
        return set.cursor(entries.first().alias);
    }

    // Opens the table, appends the given rows and commits them. The cursor is then moved to the
    // first row, so callers do not start at the end of what was appended.
    Cursor& rows(const QString& table, const QString& stem, const QList<Row>& values,
                 const QString& order = {}) {
        Cursor& c = open(table, stem, order);
        for (const Row& r : values) EXPECT_FALSE(c.appendRow(r));
        const CommitResult saved = c.commit();
        EXPECT_TRUE(saved.ok()) << saved.error.message.toStdString();
        c.first();
        return c;
    }

    // Three invoices of `seznam`, in the order of their names: Beta, Alfa, Gama by number.
    Cursor& invoices() {
        // The rows hold the awkward cases on purpose: a comma and quotes, markup characters, a
        // two-line memo, a negative and a zero amount, an empty date, memo and `ico`. The amounts
        // add up to 1234.50 - 10.25 + 0 = 1224.25, which the sum test relies on.
        return rows(QStringLiteral("seznam"), QStringLiteral("qvrj"),
                    {{{"doklad", QStringLiteral("FV0001")},
                      {"nazev", QStringLiteral("Beta, \"spol\"")},
                      {"celkem", dec("1234.50")},
                      {"dat_vyst", Date(2024, 3, 5)},
                      {"uhrazeno", true},
                      {"poznamka", QStringLiteral("První řádek\r\nDruhý řádek")},
                      {"ico", QStringLiteral("1234567801")}},
                     {{"doklad", QStringLiteral("FV0002")},
                      {"nazev", QStringLiteral("Alfa")},
                      {"celkem", dec("-10.25")},
                      {"dat_vyst", Date()},
                      {"uhrazeno", false},
                      {"poznamka", QString()},
                      {"ico", QStringLiteral("87654321")}},
                     {{"doklad", QStringLiteral("FV0003")},
                      {"nazev", QStringLiteral("Gama <a&b>")},
                      {"celkem", dec("0")},
                      {"dat_vyst", Date(2024, 12, 31)},
                      {"uhrazeno", false},
                      {"poznamka", QStringLiteral("Jen jeden")},
                      {"ico", QString()}}},
                    QStringLiteral("doklad"));
    }

    // Leaves `expression` unset; a test that needs a calculated column assigns it afterwards.
    static ListColumn field(const char* caption, const char* source, int position) {
        ListColumn c;
        c.caption = QString::fromUtf8(caption);
        c.controlSource = QString::fromUtf8(source);
        c.position = position;
        return c;
    }

    // Declared before `set`, so the fakes are in place when the data set is built and are
    // destroyed after it.
    ScopedFakes fakes;
    DataSet set;
};

// Fields of RFC 4180 text: records of fields, quoted fields with doubled quotes, CR LF ends.
inline QList<QStringList> parseCsv(const QString& text) {
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            // Inside quotes a doubled quote stands for one. The text """" therefore opens the
            // field, yields a single quote and closes again. The second quote must be skipped, or
            // it would be taken as the closing one.
            if (c == u'"' && i + 1 < text.size() && text.at(i + 1) == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                // Commas and line breaks inside quotes are data, which is how a two-line memo
                // stays in one record.
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            record << field;
            field.clear();
        } else if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') {
            // A record ends at CR LF outside quotes. A lone CR or LF falls through to the last
            // branch and stays in the field.
            record << field;
            records << record;
            record.clear();
            field.clear();
            ++i;
        } else {
            field += c;
        }
    }
    // Keeps a last record that lacks its CR LF. After a final CR LF both are empty, so no extra
    // record appears.
    if (!field.isEmpty() || !record.isEmpty()) records << (record << field);
    return records;
}

// A file that cannot be opened gives the same empty result as an empty file.
inline QByteArray fileBytes(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

}  // namespace zelvar::testing

// GoogleTest finds PrintTo through the namespace of the argument's type, so it has to stand where
// QString is declared, which these macros open even when Qt is built inside a namespace of its
// own.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE
