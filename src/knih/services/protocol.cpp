/*
 * Collects protocol lines in a cursor that info() creates through createInfo() when it is not
 * open; the fields chosen at that moment decide what later rows can hold.
 */
#include "knih/services/protocol.h"

namespace zelvar::knih {

DbError createInfo(DataSet& set, int width, bool withDoklad) {
    TableDef fields(kInfoCursor, QString());
    if (width > 0)
        fields.c(QStringLiteral("text"), width);
    else
        fields.m(QStringLiteral("text"));
    if (withDoklad) fields.c(QStringLiteral("doklad"), 10);
    auto c = set.createCursor(fields);
    return c ? DbError{} : c.error();
}

DbError info(DataSet& set, const QString& line, const QString& doklad) {
    if (!set.isOpen(kInfoCursor))
        if (DbError e = createInfo(set, 0, !doklad.isEmpty())) return e;
    Cursor& c = set.cursor(kInfoCursor);
    QList<std::pair<QString, Value>> row{{QStringLiteral("text"), Value(line)}};
    // A `doklad` passed to a cursor created without that field is dropped, and the line is still
    // appended.
    if (!doklad.isEmpty() && c.hasField(QStringLiteral("doklad")))
        row.append({QStringLiteral("doklad"), Value(doklad)});
    return c.appendRow(row);
}

}  // namespace zelvar::knih
