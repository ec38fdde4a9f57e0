// Company 12 in a temporary program folder with the document tables the tests need, declared
// here the way the areas declare theirs, and small helpers to fill rows and read the
// document XML back with XPath.
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <pugixml.hpp>

#include "fakes.h"
#include "knih/core/appstate.h"
#include "knih/data/dataset.h"
#include "knih/data/schema.h"
#include "knih/data/schemaupdate.h"
#include "knih/settings/variables.h"
#include "knih/xml/xml.h"

namespace zelvar::testing {

// Builds the data that the document tests work on and reads the resulting XML back. The table
// definitions go once into the shared schema; then the fixture creates the system and company 12
// for each test, and its helpers append rows and write settings through objects of their own. A
// test runs the code it checks on a set it opens itself, loads the file written, and compares it
// through the XPath readers, which accept a document that failed to load. The PrintTo overloads
// make values readable when a comparison fails.
inline void declareDocumentTables() {
    // SetUp runs before each test while the schema lives as long as the process, so the flag keeps
    // a second test from adding the same tables again.
    static bool done = false;
    if (done) return;
    done = true;
    Schema& s = appSchema();
    // The declared column order and decimals show up in the export: the header elements come in
    // this order, and celkem with two decimals turns 1234.5 into 1234.50.
    s.add(TableDef(QStringLiteral("fakvyst"), QStringLiteral("qvrj"))
              .c(QStringLiteral("doklad"), 10, RefKind::Document)
              .c(QStringLiteral("ico"), 8, RefKind::Partner)
              .c(QStringLiteral("adresa1"), 50)
              .d(QStringLiteral("dat_vyst"))
              .d(QStringLiteral("dat_splat"))
              .n(QStringLiteral("celkem"), 14, 2)
              .l(QStringLiteral("uhrazeno"))
              .l(QStringLiteral("storno"))
              .m(QStringLiteral("poznamka"))
              .unique(QStringLiteral("doklad"), {QStringLiteral("doklad")}, QString()));
    // An item belongs to the invoice whose doklad equals its symbol. The decimals fix the exported
    // text: mnozstvi 10 becomes 10.000, cena 20.5 becomes 20.50 and radek 1 stays 1.
    s.add(TableDef(QStringLiteral("fvpoloz"), QStringLiteral("qvrj"))
              .c(QStringLiteral("symbol"), 10, RefKind::Document)
              .n(QStringLiteral("radek"), 4, 0)
              .c(QStringLiteral("klic"), 20, RefKind::Catalog)
              .c(QStringLiteral("text"), 50)
              .n(QStringLiteral("mnozstvi"), 12, 3)
              .n(QStringLiteral("cena"), 14, 2));
    s.add(TableDef(QStringLiteral("fakprij"), QStringLiteral("qvrj"))
              .c(QStringLiteral("doklad"), 10, RefKind::Document)
              .c(QStringLiteral("ico"), 8, RefKind::Partner)
              .d(QStringLiteral("dat_vyst"))
              .n(QStringLiteral("celkem"), 14, 2));
    s.add(TableDef(QStringLiteral("fppoloz"), QStringLiteral("qvrj"))
              .c(QStringLiteral("symbol"), 10, RefKind::Document)
              .c(QStringLiteral("text"), 50)
              .n(QStringLiteral("cena"), 14, 2));
    // Tied to fakprij by symbol, as fppoloz is, but exported as elements of their own,
    // c_reversecharge.
    s.add(TableDef(QStringLiteral("fppolrch"), QStringLiteral("qvrj"))
              .c(QStringLiteral("symbol"), 10, RefKind::Document)
              .n(QStringLiteral("sazba_dph"), 5, 2)
              .n(QStringLiteral("zaklad"), 14, 2));
    // Matched to a document by ico. The export takes telefon, mobil and mail from here into the
    // header, and the mailing takes mail.
    s.add(TableDef(QStringLiteral("adresy"), QStringLiteral("qvrs"))
              .c(QStringLiteral("ico"), 8, RefKind::Partner)
              .c(QStringLiteral("dic"), 15)
              .c(QStringLiteral("adresa1"), 50)
              .c(QStringLiteral("adresa2"), 30)
              .c(QStringLiteral("adresa3"), 30)
              .c(QStringLiteral("psc"), 6)
              .c(QStringLiteral("adresa4"), 30)
              .c(QStringLiteral("telefon"), 30)
              .c(QStringLiteral("mobil"), 30)
              .c(QStringLiteral("mail"), 60)
              .c(QStringLiteral("www"), 60));
    // Matched to an invoice item by klic; kod and ean are the two columns that the export adds to
    // an item.
    s.add(TableDef(QStringLiteral("katalog"), QStringLiteral("qvrs"))
              .c(QStringLiteral("klic"), 20, RefKind::Catalog)
              .c(QStringLiteral("kod"), 30)
              .c(QStringLiteral("ean"), 13));
    s.add(TableDef(QStringLiteral("zakazky"), QStringLiteral("qvrs"))
              .c(QStringLiteral("cislo"), 10)
              .c(QStringLiteral("nazev"), 40)
              .c(QStringLiteral("firma_guid"), 36));
    s.add(TableDef(QStringLiteral("stredisk"), QStringLiteral("qvrs"))
              .c(QStringLiteral("cislo"), 10)
              .c(QStringLiteral("nazev"), 40));
}

using Row = QList<std::pair<QString, Value>>;

class DocumentTest : public ::testing::Test {
protected:
    // The order matters: the tables are declared before anything is created from the schema, and
    // the system before the company. The create calls give a value that is true on failure, hence
    // ASSERT_FALSE, and a fatal failure here keeps the test body from running.
    void SetUp() override {
        declareDocumentTables();
        appState().gs_firma = QStringLiteral("12");
        ASSERT_FALSE(createSystem());
        ASSERT_FALSE(createCompany(QStringLiteral("12")));
    }

    // Appends and saves rows through a set of their own; gives the rows' guids.
    static QStringList add(const QString& table, const QList<Row>& rows) {
        // A separate set leaves the test's own set as it was: adding katalog rows, for example,
        // does not open the catalog there, which the item export depends on.
        DataSet writer;
        auto c = writer.use(table);
        // The streamed message is evaluated only when the check fails, so error() is not asked for
        // after a successful open. EXPECT does not leave the function, so the return below is what
        // protects the later use of value().
        EXPECT_TRUE(c) << c.error().message.toStdString();
        QStringList guids;
        if (!c) return guids;
        for (const Row& r : rows) {
            EXPECT_FALSE(c.value()->appendRow(r));
            // Read straight after the append, while the cursor is on the new row; the guids
            // therefore come back in the order of the rows given.
            guids << c.value()->guid();
        }
        // One commit saves all the rows together, after the last append.
        const CommitResult saved = c.value()->commit();
        EXPECT_TRUE(saved.ok()) << saved.error.message.toStdString();
        return guids;
    }

    // The company identification settings file `uzivatel`.
    void writeIdentification(const QList<std::pair<QString, QString>>& values) {
        // Starts empty, so a name the caller leaves out is not among the values written.
        VariableSet vars;
        for (const auto& [name, text] : values) vars.set(name, Value(text));
        vars.write(appState().companyDir() + QStringLiteral("/uzivatel.mem"));
    }

    // Company 12's invoice FV24001 of 15.01.2024 with two items and its partner; another
    // invoice with an item of its own.
    void addIssuedInvoice() {
        // The ico equals the one on FV24001, which is how the exported header gets its telefon,
        // mobil and mail.
        add(QStringLiteral("adresy"), {{{"ico", QStringLiteral("12345678")},
                                        {"adresa1", QStringLiteral("Odběratel s.r.o.")},
                                        {"telefon", QStringLiteral("+420 111 222 333")},
                                        {"mobil", QStringLiteral("777 888 999")},
                                        {"mail", QStringLiteral("fakturace@odberatel.cz")}}});
        // FV24001 leaves dat_splat unset to show how an empty date is exported, and its note holds
        // & and < so that the text has to survive XML escaping. FV24002 carries no partner.
        add(QStringLiteral("fakvyst"),
            {{{"doklad", QStringLiteral("FV24001")},
              {"ico", QStringLiteral("12345678")},
              {"adresa1", QStringLiteral("Odběratel s.r.o.")},
              {"dat_vyst", Date(2024, 1, 15)},
              {"celkem", Decimal::fromString("1234.5")},
              {"uhrazeno", true},
              {"storno", false},
              {"poznamka", QStringLiteral("Děkujeme & <těšíme> se")}},
             {{"doklad", QStringLiteral("FV24002")}, {"dat_vyst", Date(2024, 1, 16)}}});
        // The item of FV24002 stands between the two of FV24001, so an export that took
        // neighbouring rows instead of matching symbol would be caught. NEZNAMY is a key for which
        // no test adds a catalog row.
        add(QStringLiteral("fvpoloz"),
            {{{"symbol", QStringLiteral("FV24001")},
              {"radek", Decimal(1)},
              {"klic", QStringLiteral("SROUB")},
              {"text", QStringLiteral("Šroub M8")},
              {"mnozstvi", Decimal(10)},
              {"cena", Decimal::fromString("20.5")}},
             {{"symbol", QStringLiteral("FV24002")}, {"radek", Decimal(1)}},
             {{"symbol", QStringLiteral("FV24001")},
              {"radek", Decimal(2)},
              {"klic", QStringLiteral("NEZNAMY")},
              {"text", QStringLiteral("Práce")},
              {"mnozstvi", Decimal::fromString("1.5")},
              {"cena", Decimal(1000)}}});
    }

    // Constructed before SetUp runs and destroyed with the fixture object, so each test starts
    // with its own fakes.
    ScopedFakes fakes;
};

// The texts an XPath expression selects, in document order.
inline QStringList texts(const XmlDocument& doc, const char* xpath) {
    // An element without text adds an empty string, so a list of one empty string means present
    // but empty, while an empty list means no match or no document.
    QStringList out;
    if (!doc) return out;
    for (const pugi::xpath_node& n : doc->select_nodes(xpath))
        out << QString::fromUtf8(n.node().text().get());
    return out;
}
inline int countOf(const XmlDocument& doc, const char* xpath) {
    // The -1 tells a document that failed to load from one where nothing matched, which gives 0.
    return doc ? int(doc->select_nodes(xpath).size()) : -1;
}
// The names of the child elements of the first node selected.
inline QStringList childNames(const XmlDocument& doc, const char* xpath) {
    QStringList out;
    if (!doc) return out;
    // A selection without a match gives a null node, whose children are an empty range, so the
    // result is then an empty list.
    for (pugi::xml_node c : doc->select_node(xpath).node().children())
        out << QString::fromUtf8(c.name());
    return out;
}

inline QByteArray readAll(const QString& path) {
    QFile f(path);
    // A file that cannot be opened gives the same empty array as an empty file.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace zelvar::testing

namespace zelvar::knih {
// GoogleTest finds PrintTo by argument-dependent lookup, so each overload has to stand in the
// namespace of the type it prints.
inline void PrintTo(const Decimal& d, std::ostream* os) { *os << d.toString().toStdString(); }
}  // namespace zelvar::knih
// Qt can be built inside a namespace of its own; the macro puts these overloads beside QString in
// that case too.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QStringList& l, std::ostream* os) {
    *os << '[' << l.join(QStringLiteral("|")).toStdString() << ']';
}
QT_END_NAMESPACE
