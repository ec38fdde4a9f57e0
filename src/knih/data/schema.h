// Schema as data: every area declares its tables in code (name, database stem, typed columns,
// index tags). The declaration creates a new company's file, adds missing tables, columns and
// indexes to an existing one (schemaupdate.h) and gives the server DDL through a Dialect.
//
// For the server-mode helper: this is final. Every table has two implicit columns, `id` (record
// number, assigned by the store, never reused, never written by a view) and `guid` (36 upper-case
// hex characters, the key by which views write back); `columns()` lists only the declared ones.
// `allIndexes()` adds one index per reference column that no declared index starts with, so
// reference columns are always indexed. View names are `viewName()` (stem + "_" + table).
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace zelvar::knih {

// Column types of the desktop tables.
enum class ColumnType : char {
    Char = 'C',      // fixed-width text, stored without trailing blanks
    Numeric = 'N',   // exact number with width and decimals (Decimal)
    Date = 'D',      // empty-aware date
    DateTime = 'T',  // date and time (null = empty)
    Logical = 'L',
    Memo = 'M',     // text of any length
    Integer = 'I',  // whole number (Decimal with no places in the program)
};

// What a column refers to, so renumbering, key changes and delete checks find every referencing
// column from the schema.
enum class RefKind {
    None,
    Document,  // a document number (`doklad`, `symbol`, ...)
    Partner,   // a partner key `ico`
    Catalog,   // a catalog key `klic`
};

// Comparison of text columns in an index: Czech ("Ch" after "H", case-insensitive,
// accent-sensitive) or by code point.
enum class Collation { Czech, Machine };

struct ColumnDef {
    QString name;  // lower case
    ColumnType type = ColumnType::Char;
    int width = 0;     // C: characters; N: total width incl. sign and point; others: 0
    int decimals = 0;  // N only
    RefKind ref = RefKind::None;

    bool isText() const { return type == ColumnType::Char || type == ColumnType::Memo; }
    bool isNumber() const { return type == ColumnType::Numeric || type == ColumnType::Integer; }
};

struct IndexDef {
    QString tag;          // lower case; also the index name's suffix
    QStringList columns;  // key columns in order ("sklad", "klic" for SKLAD+KLIC)
    bool unique = false;
    bool descending = false;
    Collation collation = Collation::Czech;
    QString duplicateMessage;  // text shown for a duplicate key, empty = the general one
};

class TableDef {
public:
    TableDef() = default;
    // `name` the table ("fakvyst"), `stem` its database ("qvrj"); both stored lower case.
    TableDef(const QString& name, const QString& stem);

    // Declaration, chained: TableDef("fakvyst", "qvrj").c("doklad", 10, RefKind::Document)
    //     .n("celkem", 14, 2).d("dat_vyst").index("doklad", {"doklad"}, true);
    TableDef& c(const QString& name, int width, RefKind ref = RefKind::None);
    TableDef& n(const QString& name, int width, int decimals, RefKind ref = RefKind::None);
    TableDef& d(const QString& name);
    TableDef& t(const QString& name);
    TableDef& l(const QString& name);
    TableDef& m(const QString& name);
    TableDef& i(const QString& name, RefKind ref = RefKind::None);
    TableDef& column(const ColumnDef& column);
    TableDef& index(const QString& tag, const QStringList& columns, bool unique = false,
                    Collation collation = Collation::Czech);
    TableDef& index(const IndexDef& index);
    // A unique index whose violation shows `message`.
    TableDef& unique(const QString& tag, const QStringList& columns, const QString& message);

    const QString& name() const { return name_; }
    const QString& stem() const { return stem_; }
    QString viewName() const { return stem_ + QLatin1Char('_') + name_; }

    const std::vector<ColumnDef>& columns() const { return columns_; }
    // Declared column by name (any case); null when unknown. `id` and `guid` are not declared.
    const ColumnDef* findColumn(const QString& name) const;
    int columnIndex(const QString& name) const;  // -1 when unknown
    const std::vector<IndexDef>& indexes() const { return indexes_; }
    const IndexDef* findIndex(const QString& tag) const;  // any case; also implied ones
    // Declared indexes plus one per reference column not leading a declared index.
    std::vector<IndexDef> allIndexes() const;

    bool isValid() const { return !name_.isEmpty(); }

private:
    QString name_;
    QString stem_;
    std::vector<ColumnDef> columns_;
    std::vector<IndexDef> indexes_;
    std::vector<IndexDef> implied_;  // kept in step with columns_ for findIndex
    void rebuildImplied();
};

// Names of the two columns every table has.
inline const QString kIdColumn = QStringLiteral("id");
inline const QString kGuidColumn = QStringLiteral("guid");

// Databases of the system. Company stems share the company file; `qvrsys` is the system file;
// `intrastat` and `qvrostatni` (OtherData) are shipped read-only. Any stem not named here is a
// company database.
enum class DatabaseKind { Company, System, Intrastat, OtherData };
DatabaseKind databaseKind(const QString& stem);
const QStringList& companyStems();  // qvrs, qvrj, qvrc, qvrpe, qvrsk, qvrpu, qvrju, qvrmz, ...

// A set of table declarations.
class Schema {
public:
    // Adds (or replaces, by name) a declaration; returns the stored one.
    const TableDef& add(const TableDef& table);
    const TableDef* find(const QString& name) const;  // any case
    std::vector<const TableDef*> tables() const;
    std::vector<const TableDef*> tablesOf(DatabaseKind kind) const;

    struct Reference {
        const TableDef* table;
        const ColumnDef* column;
    };
    // Every column declared as a reference of that kind, in declaration order.
    std::vector<Reference> references(RefKind kind) const;

private:
    std::vector<std::unique_ptr<TableDef>> tables_;
};

// The program's schema: each area adds its tables at start (its `declareTables(appSchema())`).
Schema& appSchema();

}  // namespace zelvar::knih
