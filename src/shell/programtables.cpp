#include "shell/programtables.h"

#include "knih/access/accesstables.h"
#include "knih/core/appstate.h"
#include "knih/data/schema.h"
#include "knih/data/schemaupdate.h"
#include "knih/records/parametrystore.h"
#include "knih/vat/sazbydph.h"
#include "knih/views/sqlzmeny.h"

namespace zelvar::shell {

void declareProgramTables() {
    static bool declared = false;
    if (declared) return;
    declared = true;
    knih::Schema& schema = knih::appSchema();
    knih::declareAccessTables(schema);
    knih::declareRecordsTables(schema);
    knih::declareVatTables(schema);
    knih::declareSqlZmenyTable(schema);
}

knih::DbError openCompanyData() {
    declareProgramTables();
    if (knih::DbError e = knih::createSystem()) return e;
    if (knih::DbError e = knih::createCompany(knih::appState().gs_firma)) return e;
    knih::installParametryStore();
    return {};
}

}  // namespace zelvar::shell
