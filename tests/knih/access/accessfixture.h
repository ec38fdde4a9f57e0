// A company folder for the access services: company 12 with the tables of users, audit log and
// change log, and the document tables whose rows the audit log describes; users added with
// their rights and restrictions, and a login that sets what the main window keeps.
#pragma once

#include <gtest/gtest.h>

#include <QMap>

#include "fakes.h"
#include "knih/access/accessservice.h"
#include "knih/core/appstate.h"
#include "knih/data/dataset.h"
#include "knih/data/schema.h"
#include "knih/data/schemaupdate.h"

namespace zelvar::testing {

using namespace zelvar::knih;

inline TableDef documentTable(const QString& name, const QString& stem) {
    return TableDef(name, stem)
        .c(QStringLiteral("doklad"), 10, RefKind::Document)
        .c(QStringLiteral("ico"), 8, RefKind::Partner)
        .c(QStringLiteral("adresa1"), 50)
        .n(QStringLiteral("celkem"), 14, 2);
}

inline void declareAccessTestTables() {
    static bool done = false;
    if (done) return;
    done = true;
    Schema& s = appSchema();
    declareAccessTables(s);
    for (const char* t : {"fakvyst", "fakprij", "objvyst", "objprij"})
        s.add(documentTable(QString::fromLatin1(t), QStringLiteral("qvrj")));
    for (const char* t : {"pokladna", "banka", "interni"})
        s.add(documentTable(QString::fromLatin1(t), QStringLiteral("qvrpe")));
    s.add(documentTable(QStringLiteral("skldokla"), QStringLiteral("qvrsk"))
              .c(QStringLiteral("druh"), 1)
              .l(QStringLiteral("prodejka")));
    s.add(TableDef(QStringLiteral("sklkarty"), QStringLiteral("qvrsk"))
              .c(QStringLiteral("sklad"), 10)
              .c(QStringLiteral("klic"), 20, RefKind::Catalog));
    s.add(TableDef(QStringLiteral("adresy"), QStringLiteral("qvrs"))
              .c(QStringLiteral("ico"), 8, RefKind::Partner)
              .c(QStringLiteral("adresa1"), 50));
    s.add(TableDef(QStringLiteral("mzdy1"), QStringLiteral("qvrmz"))
              .c(QStringLiteral("os_cislo"), 10)
              .c(QStringLiteral("obdobi"), 6)
              .n(QStringLiteral("hm_celkem"), 12, 2)
              .n(QStringLiteral("mm_celkem"), 12, 2)
              .n(QStringLiteral("um_celkem"), 12, 2));
    s.add(TableDef(QStringLiteral("personal"), QStringLiteral("qvrmz"))
              .c(QStringLiteral("cislo"), 10)
              .c(QStringLiteral("prijmeni"), 30)
              .c(QStringLiteral("jmeno"), 20));
}

// One user: every right full unless listed, restrictions empty unless given.
struct TestUser {
    QString name = QStringLiteral("Novák");
    QMap<QString, int> codes;       // right column -> code (0 stores the "none" character)
    QMap<QString, QString> stored;  // column -> stored text as it is (p113p "", p102d "2")
};

class AccessTest : public ::testing::Test {
protected:
    void SetUp() override {
        declareAccessTestTables();
        appState().gs_firma = QStringLiteral("12");
        ASSERT_FALSE(createSystem());
        ASSERT_FALSE(createCompany(QStringLiteral("12")));
    }

    // Adds the user's row to `pristupy`; returns its guid, the key the login keeps.
    static QString addUser(const TestUser& user) {
        DataSet set;
        auto c = set.use(QStringLiteral("pristupy"));
        EXPECT_TRUE(c);
        if (!c) return {};
        Cursor& p = *c.value();
        QList<std::pair<QString, Value>> fields{{QStringLiteral("j"), user.name}};
        QStringList rights;
        for (int i = 0; i <= 4; ++i) rights << QStringLiteral("p%1").arg(i);
        for (int i = 100; i <= 118; ++i) rights << QStringLiteral("p%1").arg(i);
        rights << QStringLiteral("p113p");
        for (const QString& r : rights)
            fields.append({r, rightCharacter(user.codes.value(r, rightcode::kPlny))});
        for (auto it = user.stored.begin(); it != user.stored.end(); ++it)
            fields.append({it.key(), it.value()});
        EXPECT_FALSE(p.appendRow(fields));
        const QString guid = p.guid();
        const CommitResult r = p.commit();
        EXPECT_TRUE(r.ok()) << r.error.message.toStdString();
        return guid;
    }

    static void login(const QString& guid, const QString& name = QStringLiteral("Novák")) {
        appState().zelvar.exists = true;
        appState().zelvar.p_heslo = guid;
        appState().zelvar.p_uzivatel = name;
    }

    ScopedFakes fakes;
};

}  // namespace zelvar::testing

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE
