/*
 * Holds the table declarations that the data layer looks up by name. A TableDef is built by
 * chained calls that add columns and indexes, and each such call recomputes the implied indexes of
 * reference columns, so the order of the calls does not matter for them. Finished definitions are
 * copied into a Schema, normally the shared one from `appSchema`. Names are lowered when declared
 * and lookups ignore case.
 */
#include "knih/data/schema.h"

namespace zelvar::knih {

TableDef::TableDef(const QString& name, const QString& stem)
    : name_(name.toLower()), stem_(stem.toLower()) {}

TableDef& TableDef::column(const ColumnDef& column) {
    ColumnDef c = column;
    c.name = c.name.toLower();
    for (auto& existing : columns_) {
        if (existing.name == c.name) {
            // Replaced in place, so a redeclared column keeps its position and the `columnIndex`
            // of the others does not shift.
            existing = c;
            rebuildImplied();
            return *this;
        }
    }
    columns_.push_back(c);
    rebuildImplied();
    return *this;
}

TableDef& TableDef::c(const QString& name, int width, RefKind ref) {
    return column({name, ColumnType::Char, width, 0, ref});
}
TableDef& TableDef::n(const QString& name, int width, int decimals, RefKind ref) {
    return column({name, ColumnType::Numeric, width, decimals, ref});
}
TableDef& TableDef::d(const QString& name) { return column({name, ColumnType::Date}); }
TableDef& TableDef::t(const QString& name) { return column({name, ColumnType::DateTime}); }
TableDef& TableDef::l(const QString& name) { return column({name, ColumnType::Logical}); }
TableDef& TableDef::m(const QString& name) { return column({name, ColumnType::Memo}); }
TableDef& TableDef::i(const QString& name, RefKind ref) {
    return column({name, ColumnType::Integer, 0, 0, ref});
}

TableDef& TableDef::index(const IndexDef& index) {
    IndexDef x = index;
    x.tag = x.tag.toLower();
    // Lowered like the column names, since `rebuildImplied` compares the two with a plain,
    // case-sensitive ==.
    for (auto& c : x.columns) c = c.toLower();
    for (auto& existing : indexes_) {
        if (existing.tag == x.tag) {
            existing = x;
            rebuildImplied();
            return *this;
        }
    }
    indexes_.push_back(x);
    rebuildImplied();
    return *this;
}

TableDef& TableDef::index(const QString& tag, const QStringList& columns, bool unique,
                          Collation collation) {
    IndexDef x;
    x.tag = tag;
    x.columns = columns;
    x.unique = unique;
    x.collation = collation;
    return index(x);
}

TableDef& TableDef::unique(const QString& tag, const QStringList& columns, const QString& message) {
    IndexDef x;
    x.tag = tag;
    x.columns = columns;
    x.unique = true;
    x.duplicateMessage = message;
    return index(x);
}

// The pointer goes into the column vector, so declaring another column can invalidate it. Null
// when the name is unknown.
const ColumnDef* TableDef::findColumn(const QString& name) const {
    for (const auto& c : columns_)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0) return &c;
    return nullptr;
}

int TableDef::columnIndex(const QString& name) const {
    for (size_t i = 0; i < columns_.size(); ++i)
        if (columns_[i].name.compare(name, Qt::CaseInsensitive) == 0) return int(i);
    return -1;
}

const IndexDef* TableDef::findIndex(const QString& tag) const {
    for (const auto& x : indexes_)
        if (x.tag.compare(tag, Qt::CaseInsensitive) == 0) return &x;
    // Declared indexes are searched first, implied ones after them. A pointer to an implied one
    // does not survive the next `column` or `index` call, which rebuilds that list.
    for (const auto& x : implied_)
        if (x.tag.compare(tag, Qt::CaseInsensitive) == 0) return &x;
    return nullptr;
}

// Gives each reference column an index of its own unless a declared one already starts with it.
// Rebuilding from scratch drops an implied index as soon as a later declaration covers its column.
void TableDef::rebuildImplied() {
    implied_.clear();
    for (const auto& c : columns_) {
        if (c.ref == RefKind::None) continue;
        bool covered = false;
        // Only the leading column counts: an index on (a, b) serves a search by a, but not one by
        // b alone.
        for (const auto& x : indexes_)
            if (!x.columns.isEmpty() && x.columns.first() == c.name) covered = true;
        if (covered) continue;
        IndexDef x;
        x.tag = c.name;
        // The column's name may already be the tag of an index that starts with another column;
        // the prefix keeps the two tags apart.
        for (const auto& y : indexes_)
            if (y.tag == x.tag) x.tag = QStringLiteral("ref_") + c.name;
        x.columns = {c.name};
        implied_.push_back(x);
    }
}

std::vector<IndexDef> TableDef::allIndexes() const {
    std::vector<IndexDef> all = indexes_;
    all.insert(all.end(), implied_.begin(), implied_.end());
    return all;
}

DatabaseKind databaseKind(const QString& stem) {
    const QString s = stem.toLower();
    if (s == QLatin1String("qvrsys")) return DatabaseKind::System;
    if (s == QLatin1String("intrastat")) return DatabaseKind::Intrastat;
    if (s == QLatin1String("qvrostatni")) return DatabaseKind::OtherData;
    // Any stem not named above, even an empty one, counts as a company database; `companyStems` is
    // not consulted.
    return DatabaseKind::Company;
}

const QStringList& companyStems() {
    static const QStringList stems = {
        QStringLiteral("qvrs"),  QStringLiteral("qvrj"),    QStringLiteral("qvrc"),
        QStringLiteral("qvrpe"), QStringLiteral("qvrsk"),   QStringLiteral("qvrpu"),
        QStringLiteral("qvrju"), QStringLiteral("qvrmz"),   QStringLiteral("qvrmaj"),
        QStringLiteral("qvrte"), QStringLiteral("qvrgrafy")};
    return stems;
}

// Stores a copy, so later changes to the caller's `table` do not reach the schema.
const TableDef& Schema::add(const TableDef& table) {
    for (auto& t : tables_) {
        if (t->name() == table.name()) {
            *t = table;
            return *t;
        }
    }
    // Held by unique_ptr so that a table's address stays the same when the vector grows.
    tables_.push_back(std::make_unique<TableDef>(table));
    return *tables_.back();
}

const TableDef* Schema::find(const QString& name) const {
    for (const auto& t : tables_)
        if (t->name().compare(name, Qt::CaseInsensitive) == 0) return t.get();
    return nullptr;
}

std::vector<const TableDef*> Schema::tables() const {
    std::vector<const TableDef*> out;
    for (const auto& t : tables_) out.push_back(t.get());
    return out;
}

std::vector<const TableDef*> Schema::tablesOf(DatabaseKind kind) const {
    std::vector<const TableDef*> out;
    for (const auto& t : tables_)
        if (databaseKind(t->stem()) == kind) out.push_back(t.get());
    return out;
}

// Finds every column declared with this kind of reference, across all tables, in the order they
// were added. The pointers belong to the schema.
std::vector<Schema::Reference> Schema::references(RefKind kind) const {
    std::vector<Reference> out;
    for (const auto& t : tables_)
        for (const auto& c : t->columns())
            if (c.ref == kind) out.push_back({t.get(), &c});
    return out;
}

Schema& appSchema() {
    // Created on the first call, so static initializers elsewhere can register tables whatever
    // order they run in.
    static Schema schema;
    return schema;
}

}  // namespace zelvar::knih
