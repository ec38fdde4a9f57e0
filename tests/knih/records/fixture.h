// A program folder with company 12 and the system database created from the schema, the
// tables the record services are tried on, and a host window over a DataSet.
#pragma once

#include <gtest/gtest.h>

#include "fakes.h"
#include "knih/core/appstate.h"
#include "knih/data/dataset.h"
#include "knih/data/schema.h"
#include "knih/data/schemaupdate.h"
#include "knih/records/parametrystore.h"
#include "knih/records/qvrappf.h"

namespace zelvar::testing {

inline void declareRecordsTestTables() {
    static bool done = false;
    if (done) return;
    done = true;
    Schema& s = appSchema();
    declareRecordsTables(s);
    s.add(TableDef(QStringLiteral("adresy"), QStringLiteral("qvrs"))
              .c(QStringLiteral("ico"), 8, RefKind::Partner)
              .c(QStringLiteral("nazev"), 40)
              .c(QStringLiteral("mesto"), 30)
              .unique(QStringLiteral("ico"), {QStringLiteral("ico")}, QString())
              .index(QStringLiteral("nazev"), {QStringLiteral("nazev")}));
    s.add(TableDef(QStringLiteral("fakprij"), QStringLiteral("qvrj"))
              .c(QStringLiteral("doklad"), 10, RefKind::Document)
              .c(QStringLiteral("ico"), 8, RefKind::Partner)
              .n(QStringLiteral("celkem"), 14, 2)
              .d(QStringLiteral("dat_vyst"))
              .unique(QStringLiteral("doklad"), {QStringLiteral("doklad")}, QString()));
    s.add(TableDef(QStringLiteral("cisrady"), QStringLiteral("qvrs"))
              .c(QStringLiteral("rada"), 3)
              .c(QStringLiteral("cislo"), 7)
              .c(QStringLiteral("nazev"), 30)
              .unique(QStringLiteral("cisrady"), {QStringLiteral("rada")}, QString()));
    s.add(TableDef(QStringLiteral("stredisk"), QStringLiteral("qvrs"))
              .c(QStringLiteral("cislo"), 5)
              .c(QStringLiteral("nazev"), 30)
              .unique(QStringLiteral("stredisk"), {QStringLiteral("cislo")}, QString()));
    // No unique index: duplicates are found after the save (primarykey).
    s.add(TableDef(QStringLiteral("texty"), QStringLiteral("qvrs"))
              .c(QStringLiteral("kod"), 5)
              .m(QStringLiteral("text"))
              .l(QStringLiteral("tisk"))
              .index(QStringLiteral("kod"), {QStringLiteral("kod")}));
}

// The window holding the service object: its set, selected table and caption.
class TestHost : public QvrappfHost {
public:
    DataSet& dataSet() override { return set; }
    QString selectedAlias() const override { return selected; }
    void select(const QString& alias) override { selected = alias.toLower(); }
    QString caption() const override { return captions.back(); }
    void setCaption(const QString& caption) override { captions << caption; }
    void closeWithOpener() override { ++closed; }

    // Opens `table` as a window's data environment lists it and selects it.
    Cursor& open(const QString& table, const QString& order = {}) {
        const TableDef* def = appSchema().find(table);
        QList<DataEntry> e{{table, def ? def->stem() : QString(), table, order}};
        const DbError err = set.open(e, QStringLiteral("test"));
        EXPECT_FALSE(err) << err.message.toStdString();
        select(e.first().alias);
        return set.cursor(e.first().alias);
    }

    DataSet set;
    QString selected;
    QStringList captions{QStringLiteral("Adresář")};
    int closed = 0;
};

class RecordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        declareRecordsTestTables();
        appState().gs_firma = QStringLiteral("12");
        ASSERT_FALSE(createSystem());
        ASSERT_FALSE(createCompany(QStringLiteral("12")));
    }

    // Rows written straight to the company file by a connection of their own.
    static void rows(const QString& table, const QList<RecordValues>& values) {
        DataSet other;
        auto c = other.use(table);
        ASSERT_TRUE(c) << c.error().message.toStdString();
        for (const RecordValues& v : values) ASSERT_FALSE(c.value()->appendRow(v));
        const CommitResult r = c.value()->commit();
        ASSERT_TRUE(r.ok()) << r.error.message.toStdString();
    }

    // One value of the company file, read by a connection of its own.
    static QVariant stored(const QString& sql) {
        DataSet other;
        auto v = other.work().scalar(sql);
        EXPECT_TRUE(v) << v.error().message.toStdString();
        return v ? v.value() : QVariant();
    }

    ScopedFakes fakes;
};

}  // namespace zelvar::testing

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE
