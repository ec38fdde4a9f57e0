/*
 * Chains the columns of the workstation table and its two indexes into one definition and adds it
 * to the caller's schema; `cislo` is six digits wide, as is the number search mask of the list
 * window.
 */
#include "admin/users/stationtables.h"

namespace zelvar::admin {

using namespace zelvar::knih;

void declareStationTables(Schema& schema) {
    schema.add(TableDef(QStringLiteral("stanice"), QStringLiteral("qvrsys"))
                   .n(QStringLiteral("cislo"), 6, 0)
                   .c(QStringLiteral("jmeno"), 15)
                   .n(QStringLiteral("firma"), 6, 0)
                   .c(QStringLiteral("zamek"), 1)
                   .t(QStringLiteral("dat_start"))
                   .t(QStringLiteral("dat_end"))
                   .l(QStringLiteral("rdp"))
                   .index(QStringLiteral("cislo"), {QStringLiteral("cislo")}, true)
                   .index(QStringLiteral("jmeno"), {QStringLiteral("jmeno")}, true));
}

}  // namespace zelvar::admin
