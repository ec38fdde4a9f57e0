// Tables the view tests need, declared the way the areas declare theirs, and a set of open
// tables in SQL mode whose work store holds the window's local cursors.
#pragma once

#include <gtest/gtest.h>

#include "fakes.h"
#include "knih/core/appstate.h"
#include "knih/data/dataset.h"
#include "knih/data/schema.h"

namespace zelvar::testing {

inline TableDef fakvystTable() {
    return TableDef(QStringLiteral("fakvyst"), QStringLiteral("qvrj"))
        .c(QStringLiteral("doklad"), 10, RefKind::Document)
        .c(QStringLiteral("ico"), 8, RefKind::Partner)
        .d(QStringLiteral("dat_vyst"))
        .n(QStringLiteral("celkem"), 14, 2)
        .unique(QStringLiteral("doklad"), {QStringLiteral("doklad")}, QString());
}

inline TableDef katalogTable() {
    return TableDef(QStringLiteral("katalog"), QStringLiteral("qvrsk"))
        .c(QStringLiteral("klic"), 10, RefKind::Catalog)
        .c(QStringLiteral("skupina"), 10)
        .c(QStringLiteral("kod"), 20)
        .c(QStringLiteral("nazev"), 40)
        .unique(QStringLiteral("klic"), {QStringLiteral("klic")}, QString());
}

inline TableDef ucdenikTable(const QString& name) {
    return TableDef(name, QStringLiteral("qvrpu"))
        .c(QStringLiteral("doklad"), 10, RefKind::Document)
        .n(QStringLiteral("castka"), 14, 2);
}

inline void declareViewTestTables() {
    static bool done = false;
    if (done) return;
    done = true;
    Schema& s = appSchema();
    s.add(fakvystTable());
    s.add(katalogTable());
    s.add(ucdenikTable(QStringLiteral("ucdenik")));
    s.add(ucdenikTable(QStringLiteral("udarchiv")));
}

// A local cursor of the window: fields (name, width) of text and its rows.
inline Cursor& localCursor(DataSet& set, const QString& name, const QList<QString>& fields,
                           const QList<QStringList>& rows) {
    TableDef def(name, QString());
    for (const QString& f : fields) def.c(f, 20);
    auto c = set.createCursor(def);
    EXPECT_TRUE(c) << c.error().message.toStdString();
    for (const QStringList& row : rows) {
        QList<std::pair<QString, Value>> values;
        for (int i = 0; i < fields.size(); ++i) values.append({fields[i], Value(row.value(i))});
        EXPECT_FALSE(c.value()->appendRow(values));
    }
    return *c.value();
}

}  // namespace zelvar::testing

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
QT_END_NAMESPACE
