/*
 * Reads the contact data of one row by index key and gives it back as a plain struct, with field
 * reading and cursor movement kept in two shared helpers. `readRow` does the finding and moving;
 * its callback picks the fields while the cursor stands on the found row.
 */
#include "knih/ui/cursorlookups.h"

namespace zelvar::knih {

namespace {

// A field as text; the post code may be kept as a number.
QString fieldText(const Cursor& c, const QString& field) {
    const Value v = c.value(field);
    // A number is turned into its decimal text, so the structs hold strings whichever of the two
    // types the column has.
    if (typeOf(v) == ValueType::Number) return numberOf(v).toString();
    return textOf(v);
}

// Moves to the row the key finds, reads it and goes back to where the cursor was.
template <class T, class Read>
std::optional<T> readRow(Cursor& c, const QString& key, const QString& tag, Read read) {
    // A table without the index gives no result, and the search is not tried.
    if (!c.table().findIndex(tag)) return std::nullopt;
    const std::optional<qint64> row = c.lookup({Value(key)}, tag);
    if (!row) return std::nullopt;
    // The position is taken before the move. `read` copies the fields out before the cursor goes
    // back, and only a positive record number is restored.
    const qint64 before = c.recno();
    if (!c.goTo(*row)) return std::nullopt;
    T out = read(c);
    if (before > 0) c.goTo(before);
    return out;
}

}  // namespace

std::optional<BranchContacts> pobockaContacts(Cursor& pobocky, const QString& upperCode) {
    // The key is used as given, so the caller has to pass the code already in upper case.
    return readRow<BranchContacts>(pobocky, upperCode, QStringLiteral("uppobocka"),
                                   [](const Cursor& c) {
                                       BranchContacts b;
                                       b.adresa2 = fieldText(c, QStringLiteral("adresa2"));
                                       b.adresa3 = fieldText(c, QStringLiteral("adresa3"));
                                       b.adresa4 = fieldText(c, QStringLiteral("adresa4"));
                                       b.psc = fieldText(c, QStringLiteral("psc"));
                                       b.telefon = fieldText(c, QStringLiteral("telefon"));
                                       b.fax = fieldText(c, QStringLiteral("fax"));
                                       b.mobil = fieldText(c, QStringLiteral("mobil"));
                                       b.mail = fieldText(c, QStringLiteral("mail"));
                                       b.www = fieldText(c, QStringLiteral("www"));
                                       return b;
                                   });
}

std::optional<SellerContacts> skljmenaContacts(Cursor& skljmena, const QString& name) {
    return readRow<SellerContacts>(skljmena, name, QStringLiteral("jmeno"), [](const Cursor& c) {
        return SellerContacts{fieldText(c, QStringLiteral("telefon")),
                              fieldText(c, QStringLiteral("mail"))};
    });
}

}  // namespace zelvar::knih
