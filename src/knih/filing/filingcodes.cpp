/*
 * Looks up tax offices and their workplaces in code tables and declares those tables in the
 * schema. The lookups share one helper that opens the table in a data set of its own, takes the
 * first accepted row and returns its trimmed code and description, so nothing is kept between
 * calls. A blank argument, a table that does not open and a search without a hit all give nullopt,
 * and callers cannot tell them apart.
 */
#include "knih/filing/filingcodes.h"

#include <functional>

#include "knih/data/dataset.h"

namespace zelvar::knih {

namespace {

// The first row of `table` the predicate accepts, as code and description.
std::optional<CodeEntry> firstRow(const QString& table,
                                  const std::function<bool(const Cursor&)>& accept,
                                  const QString& extra = {}, QString* extraValue = nullptr) {
    DataSet set;
    auto c = set.use(table);
    if (!c) return std::nullopt;
    Cursor* cursor = c.value();
    // Written only after a hit, so extraValue keeps its old content when no row is accepted.
    if (!cursor->locate(accept)) return std::nullopt;
    if (extraValue) *extraValue = textOf(cursor->value(extra)).trimmed();
    return CodeEntry{cursor->text(QStringLiteral("klic")).trimmed(),
                     cursor->text(QStringLiteral("popis")).trimmed()};
}

}  // namespace

void declareFilingCodeTables(Schema& schema) {
    // A table already in the schema stays as it is, so a fuller declaration made earlier wins over
    // this one; the same holds for the three below.
    if (!schema.find(QStringLiteral("fu")))
        schema.add(TableDef(QStringLiteral("fu"), QStringLiteral("qvrsys"))
                       .c(QStringLiteral("klic"), 4)
                       .c(QStringLiteral("popis"), 60)
                       .n(QStringLiteral("c_ufo"), 4, 0)
                       .index(QStringLiteral("klic"), {QStringLiteral("klic")}));
    if (!schema.find(QStringLiteral("fu_up")))
        schema.add(TableDef(QStringLiteral("fu_up"), QStringLiteral("qvrsys"))
                       .c(QStringLiteral("klic"), 4)
                       .c(QStringLiteral("popis"), 60)
                       .index(QStringLiteral("klic"), {QStringLiteral("klic")}));
    if (!schema.find(QStringLiteral("epo_obec")))
        schema.add(TableDef(QStringLiteral("epo_obec"), QStringLiteral("qvrsys"))
                       .n(QStringLiteral("klic"), 5, 0)
                       .c(QStringLiteral("popis"), 60)
                       .index(QStringLiteral("klic"), {QStringLiteral("klic")}));
    if (!schema.find(QStringLiteral("is_okres")))
        schema.add(TableDef(QStringLiteral("is_okres"), QStringLiteral("qvrsys"))
                       .c(QStringLiteral("klic"), 3)
                       .c(QStringLiteral("popis"), 60)
                       .index(QStringLiteral("klic"), {QStringLiteral("klic")}));
}

std::optional<CodeEntry> TableFilingCodeLists::office(const QString& code) {
    const QString wanted = code.trimmed();
    if (wanted.isEmpty()) return std::nullopt;
    return firstRow(QStringLiteral("fu"), [&](const Cursor& r) {
        return r.text(QStringLiteral("klic")).trimmed() == wanted;
    });
}

// Matches the same row as office(), but carries the number out through the helper's extra column,
// since CodeEntry has no place for it.
std::optional<QString> TableFilingCodeLists::officeUfo(const QString& code) {
    const QString wanted = code.trimmed();
    if (wanted.isEmpty()) return std::nullopt;
    QString ufo;
    const auto row = firstRow(
        QStringLiteral("fu"),
        [&](const Cursor& r) { return r.text(QStringLiteral("klic")).trimmed() == wanted; },
        QStringLiteral("c_ufo"), &ufo);
    if (!row) return std::nullopt;
    return ufo;
}

std::optional<CodeEntry> TableFilingCodeLists::officeByPrefix(const QString& prefix) {
    // Two full characters are required: "4" gives nullopt, while "451" searches for codes that
    // begin with "45".
    const QString wanted = prefix.left(2);
    if (wanted.size() < 2) return std::nullopt;
    return firstRow(QStringLiteral("fu"), [&](const Cursor& r) {
        return r.text(QStringLiteral("klic")).startsWith(wanted);
    });
}

std::optional<CodeEntry> TableFilingCodeLists::workplaceForTown(const QString& town) {
    const QString wanted = town.trimmed().toUpper();
    if (wanted.isEmpty()) return std::nullopt;
    return firstRow(QStringLiteral("fu_up"), [&](const Cursor& r) {
        const QString p = r.text(QStringLiteral("popis")).trimmed().toUpper();
        // Comparing over the shorter length lets "PRAHA" agree with "PRAHA 1" in either direction.
        // Without n > 0 a row with a blank description would match every town.
        const qsizetype n = std::min(p.size(), wanted.size());
        return n > 0 && p.left(n) == wanted.left(n);
    });
}

}  // namespace zelvar::knih
