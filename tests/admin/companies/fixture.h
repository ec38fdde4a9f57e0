// A program folder with the system database and company 1 created from the schema, and a
// register filled with just the rows a test names.
#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "admin/companies/companyregister.h"
#include "admin/companies/companytables.h"
#include "fakes.h"
#include "knih/access/accesstables.h"
#include "knih/core/appstate.h"
#include "knih/data/dataset.h"
#include "knih/data/schema.h"
#include "knih/data/schemaupdate.h"
#include "knih/data/sqlitestore.h"
#include "knih/records/parametrystore.h"

namespace zelvar::testing {

// SetUp runs before each test, but the schema is shared by the whole process, so the tables may be
// added just once. The static flag of an inline function is one object for all the test files
// linked together.
inline void declareCompanyTestTables() {
    static bool done = false;
    if (done) return;
    done = true;
    Schema& s = appSchema();
    admin::declareCompanyTables(s);
    declareAccessTables(s);
    declareRecordsTables(s);
    s.add(TableDef(QStringLiteral("fakvyst"), QStringLiteral("qvrj"))
              .c(QStringLiteral("doklad"), 10, RefKind::Document)
              .d(QStringLiteral("dat_vyst"))
              .index(QStringLiteral("doklad"), {QStringLiteral("doklad")}));
}

// Tests fill this by position, as in {1, "ZELVAR", "J", 2023, true, true}, so the order of the
// members matters; new ones belong at the end with a default.
struct Firma {
    int cislo;
    QString nazev;
    QString typuc = QStringLiteral("J");
    int obdobi = 0;
    bool zalohovat = false;
    bool aktualizace = false;
    QString subjekt = {};
};

class CompaniesTest : public ::testing::Test {
protected:
    // The tables must be declared before the databases are created from them. A derived SetUp
    // calls this one first and adds its rows afterwards.
    void SetUp() override {
        declareCompanyTestTables();
        appState().gs_firma = QStringLiteral("1");
        // These calls return something true only on failure, hence ASSERT_FALSE; appendRow below
        // works the same way.
        ASSERT_FALSE(createSystem());
        ASSERT_FALSE(createCompany(QStringLiteral("1")));
    }

    // Writes through a data set of its own, and the rows count as stored only after the commit at
    // the end.
    static void firmy(const QList<Firma>& rows) {
        DataSet other;
        auto c = other.use(QStringLiteral("firmy"));
        ASSERT_TRUE(c) << c.error().message.toStdString();
        for (const Firma& f : rows)
            ASSERT_FALSE(
                c.value()->appendRow({{QStringLiteral("cislo"), Value(Decimal(f.cislo))},
                                      {QStringLiteral("nazev"), Value(f.nazev)},
                                      {QStringLiteral("typuc"), Value(f.typuc)},
                                      {QStringLiteral("obdobi"), Value(Decimal(f.obdobi))},
                                      {QStringLiteral("zalohovat"), Value(f.zalohovat)},
                                      {QStringLiteral("aktualizace"), Value(f.aktualizace)},
                                      {QStringLiteral("subjekt_guid"), Value(f.subjekt)}}));
        const CommitResult r = c.value()->commit();
        ASSERT_TRUE(r.ok()) << r.error.message.toStdString();
    }

    // The register as another workstation reads it now.
    static std::vector<admin::CompanyRow> stored() {
        // A new register object, so nothing an older one has already read can hide what is really
        // stored.
        admin::CompanyRegister reg;
        return reg.companies();
    }

    void touch(const QString& relative, const QByteArray& content = {}) {
        fakes.writeFile(relative, content);
    }
    bool exists(const QString& relative) const { return QFileInfo::exists(fakes.path(relative)); }

    ScopedFakes fakes;
};

}  // namespace zelvar::testing

// GoogleTest finds PrintTo through the namespace of the argument's type. These macros open Qt's
// namespace where Qt was built with one and expand to nothing otherwise.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE
