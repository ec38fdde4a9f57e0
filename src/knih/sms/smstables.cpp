/*
 * Adds the phone book table to a schema once: a schema that already has it is left alone, so
 * repeated calls change nothing.
 */
#include "knih/sms/smstables.h"

namespace zelvar::knih {

void declareSmsTables(Schema& schema) {
    if (schema.find(kSmsBookTable)) return;
    // No key: names and numbers may repeat.
    schema.add(TableDef(kSmsBookTable, QStringLiteral("qvrs"))
                   .c(QStringLiteral("jmeno"), 30)
                   .c(QStringLiteral("cislo"), 15)
                   .index(QStringLiteral("jmeno"), {QStringLiteral("jmeno")})
                   .index(QStringLiteral("cislo"), {QStringLiteral("cislo")}));
}

}  // namespace zelvar::knih
