// Every operator on the invoice rows, in memory and as a SQLite cursor filter: both give the
// expected rows, and each negated gives exactly the others.
#include <gtest/gtest.h>

#include "cases.h"
#include "fakes.h"
#include "knih/conditions/matcher.h"
#include "knih/conditions/sqlcondition.h"
#include "knih/data/sqlitestore.h"

namespace zelvar::testing {
namespace {

std::string print(const QStringList& l) {
    return QString(u'[' + l.join(QStringLiteral(", ")) + u']').toStdString();
}

class SqliteConditions : public ::testing::Test {
protected:
    // Each test gets its own database in memory, so rows changed or filters left by one test
    // cannot reach another.
    void SetUp() override {
        auto s = SqliteStore::openMemory();
        ASSERT_TRUE(s) << s.error().message.toStdString();
        store = s.value();
        for (const TableDef* t : {&fakvystDef(), &adresyDef()})
            for (const QString& sql : store->dialect().createTable(*t))
                ASSERT_TRUE(store->exec(sql)) << sql.toStdString();
        // This cursor stays open for the whole test and serves both ways of selecting, so each of
        // them has to set the filter it needs.
        invoicesCursor = open(fakvystDef(), "fakvyst");
        // appendRow returns an error object that is true on failure, hence ASSERT_FALSE.
        for (const Invoice& r : invoices())
            ASSERT_FALSE(invoicesCursor->appendRow(invoiceFields(r)));
        // Appended rows wait in the cursor's buffer. They have to be saved before a filter that
        // runs as SQL can be expected to find them.
        ASSERT_TRUE(invoicesCursor->commit().ok());
        auto partnersCursor = open(adresyDef(), "adresy");
        for (const Partner& r : partners())
            ASSERT_FALSE(partnersCursor->appendRow(partnerFields(r)));
        ASSERT_TRUE(partnersCursor->commit().ok());
    }

    // Uses EXPECT because ASSERT returns without a value and so works only in void functions.
    // After a failure the caller gets a null pointer.
    std::shared_ptr<Cursor> open(const TableDef& t, const QString& alias) {
        auto c = Cursor::openTable(store, t, alias);
        EXPECT_TRUE(c) << c.error().message.toStdString();
        return c ? c.value() : nullptr;
    }

    // Sub-selects read cursors of their own.
    ConditionMatcher::TableSource source() {
        // The function captures the fixture by pointer, so it may be called only while the fixture
        // lives.
        return [this](const QString& table) -> Result<Cursor*> {
            const TableDef* t = conditionSchema().find(table);
            if (!t) return DbError::notFound(table);
            // The number of cursors opened so far makes each alias different: adresy_sub0, then
            // adresy_sub1.
            auto c = open(*t, table + QStringLiteral("_sub") + QString::number(spare.size()));
            if (!c) return DbError::notFound(table);
            // The matcher gets a plain pointer, so the fixture has to keep the cursor alive;
            // without this line it would be destroyed on return.
            spare.push_back(c);
            return c.get();
        };
    }

    Result<QStringList> inMemory(const Condition& c) {
        auto m = ConditionMatcher::create(c, fakvystDef(), source(), conditionSchema());
        if (!m) return m.error();
        // Clears the filter that an earlier bySql left on the shared cursor. Otherwise the matcher
        // would see only the rows SQL had already chosen, and agreement between the two would
        // prove nothing.
        if (DbError e = invoicesCursor->setFilter(QString())) return e;
        QStringList out;
        // first and next return false when there is no row, so an empty result ends the loop at
        // once.
        for (bool ok = invoicesCursor->first(); ok; ok = invoicesCursor->next())
            if (m.value().matches(*invoicesCursor)) out << invoicesCursor->text("doklad");
        return out;
    }

    Result<QStringList> bySql(const Condition& c) {
        // The error object is true on failure. Leaving here matters, because the cursor would
        // still show the rows of the previous filter.
        if (DbError e = applyFilter(*invoicesCursor, c, conditionSchema())) return e;
        QStringList out;
        for (bool ok = invoicesCursor->first(); ok; ok = invoicesCursor->next())
            out << invoicesCursor->text("doklad");
        return out;
    }

    ScopedFakes fakes;
    // Declared before the cursors, so on destruction the cursors go first and the store after
    // them.
    std::shared_ptr<SqliteStore> store;
    std::shared_ptr<Cursor> invoicesCursor;
    std::vector<std::shared_ptr<Cursor>> spare;
};

TEST_F(SqliteConditions, MemoryAndSqlSelectTheSameRowsForEveryOperator) {
    for (const ConditionCase& k : conditionCases()) {
        SCOPED_TRACE(k.name);
        // Computed from the expected rows, not from a query, so a mistake shared by both
        // implementations still shows.
        const QStringList negatedRows = without(allInvoices(), k.expected);
        // The second form flips the negation the case came with, so cases that are negated already
        // are also tested as positive ones.
        const struct {
            Condition condition;
            QStringList rows;
        } forms[] = {{k.condition, k.expected},
                     {k.condition.negated(!k.condition.isNegated()), negatedRows}};
        for (const auto& f : forms) {
            auto memory = inMemory(f.condition);
            ASSERT_TRUE(memory) << memory.error().message.toStdString();
            // Each way is checked against the expected rows and not against the other, so the
            // label tells which of the two is wrong.
            EXPECT_EQ(print(memory.value()), print(f.rows)) << "in memory";
            auto sql = bySql(f.condition);
            ASSERT_TRUE(sql) << sql.error().message.toStdString() << " "
                             << sql.error().detail.toStdString();
            EXPECT_EQ(print(sql.value()), print(f.rows)) << "SQL";
        }
    }
}

TEST_F(SqliteConditions, BuffersAreSeenInMemoryAndNumbersBindAsStored) {
    // A row changed in the cursor's buffer matches in memory before it is saved.
    ASSERT_TRUE(invoicesCursor->first());
    // The first row is FV001 with the name Novák s.r.o., which does not start with zel. A match
    // can therefore come only from the unsaved name Zelený, found regardless of letter case.
    ASSERT_FALSE(invoicesCursor->set("nazev", QStringLiteral("Zelený")));
    // No table source is needed here, as a plain prefix reads only the row it is given.
    auto m = ConditionMatcher::create(Condition::prefix("nazev", "zel"), fakvystDef(), {},
                                      conditionSchema());
    ASSERT_TRUE(m);
    EXPECT_TRUE(m.value().matches(*invoicesCursor));
    // Drops the change, so that the cursor is left without an unsaved row.
    invoicesCursor->revert();

    // SQLite keeps N(14,2) as hundredths: the bound values are those integers.
    auto sql = toSql(Condition::range("celkem", dec("12.34"), dec("99.99")), store->dialect(),
                     fakvystDef(), conditionSchema());
    ASSERT_TRUE(sql);
    EXPECT_EQ(sql.value().sql, "(? <= \"celkem\" AND ? >= \"celkem\")");
    // 12.34 becomes 1234 and 99.99 becomes 9999. Binding the decimals themselves would compare
    // 12.34 with stored hundredths and select the wrong rows.
    EXPECT_EQ(boundValues(sql.value(), store->dialect()), (QList<QVariant>{1234LL, 9999LL}));
}

TEST_F(SqliteConditions, FailuresNameWhatIsWrong) {
    // The cases cover an unknown column, a text search in a number, texts that are no number or no
    // possible date, a number given for a text column, an unknown table, and a sub-select whose
    // column has another type than the one compared with it.
    const struct {
        Condition condition;
        const char* message;
    } cases[] = {
        {Condition::equals("neni", txt("x")), "Položka nenalezena: fakvyst.neni"},
        {Condition::prefix("celkem", "1"),
         "Hodnota neodpovídá typu položky celkem: hledání v textu"},
        {Condition::equals("celkem", txt("abc")), "Hodnota neodpovídá typu položky celkem: abc"},
        {Condition::equals("dat_vyst", txt("32.13.2024")),
         "Hodnota neodpovídá typu položky dat_vyst: 32.13.2024"},
        {Condition::equals("nazev", Decimal(1)), "Hodnota neodpovídá typu položky nazev: text"},
        {Condition::inSelect("ico", "neni", "ico"), "Tabulka nenalezena: neni"},
        {Condition::inSelect("ico", "adresy", "dat_reg"),
         "Hodnota neodpovídá typu položky ico: adresy.dat_reg"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.message);
        // The condition must be refused while the SQL is built, before anything is sent to the
        // database. The matcher has to give the same message, so a user sees one wording for one
        // mistake.
        auto sql = toSql(k.condition, store->dialect(), fakvystDef(), conditionSchema());
        ASSERT_FALSE(sql);
        EXPECT_EQ(sql.error().message, QString::fromUtf8(k.message));
        // A working source is passed, so that a sub-select is refused for its own mistake and not
        // for lack of a table to read.
        auto m = ConditionMatcher::create(k.condition, fakvystDef(), source(), conditionSchema());
        ASSERT_FALSE(m);
        EXPECT_EQ(m.error().message, QString::fromUtf8(k.message));
    }
    // A failed filter leaves the cursor's rows as they were.
    ASSERT_FALSE(
        applyFilter(*invoicesCursor, Condition::equals("doklad", txt("FV001")), conditionSchema()));
    EXPECT_TRUE(
        applyFilter(*invoicesCursor, Condition::equals("neni", txt("x")), conditionSchema()));
    // The valid filter left just FV001. The refused one returned an error, and the count of 1
    // shows that it neither cleared nor replaced the filter in force.
    EXPECT_EQ(invoicesCursor->count(), 1);
    // A sub-select in memory needs a source to read the other table from.
    auto m = ConditionMatcher::create(Condition::inSelect("ico", "adresy", "ico"), fakvystDef(), {},
                                      conditionSchema());
    // The same sub-select would be accepted with source(); with an empty function the failure
    // comes when the matcher is created, not later at the first row.
    EXPECT_FALSE(m);
}

}  // namespace
}  // namespace zelvar::testing
