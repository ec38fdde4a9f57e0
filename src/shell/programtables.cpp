/*
 * Gathers the table declarations of all the areas into the one application schema, then opens the
 * company's data with it. openCompanyData declares first, because the files are created or updated
 * from that schema, and it stops at the first database error.
 */
#include "shell/programtables.h"

#include "admin/companies/companytables.h"
#include "admin/users/stationtables.h"
#include "knih/access/accesstables.h"
#include "knih/api/apitables.h"
#include "knih/cloud/cloudtables.h"
#include "knih/core/appstate.h"
#include "knih/data/schema.h"
#include "knih/data/schemaupdate.h"
#include "knih/filing/filingcodes.h"
#include "knih/printout/printout.h"
#include "knih/records/parametrystore.h"
#include "knih/seznam/logic/seznamlogic.h"
#include "knih/sms/smstables.h"
#include "knih/vat/sazbydph.h"
#include "knih/views/sqlzmeny.h"
#include "shell/mainwindowlogic.h"

namespace zelvar::shell {

void declareProgramTables() {
    // The flag lasts for the whole process, so later calls return at once and no area declares its
    // tables twice.
    static bool declared = false;
    if (declared) return;
    declared = true;
    knih::Schema& schema = knih::appSchema();
    knih::declareAccessTables(schema);
    knih::declareRecordsTables(schema);
    knih::declareVatTables(schema);
    knih::declareSqlZmenyTable(schema);
    admin::declareCompanyTables(schema);
    admin::declareStationTables(schema);
    declareShellTables(schema);
    knih::printout::declarePrintoutTables(schema);
    knih::seznam::declareSeznamTables(schema);
    knih::declareSmsTables(schema);
    knih::declareFilingCodeTables(schema);
    knih::declareCloudTables(schema);
    // Last: declares the partner tables in their least form only when no area has.
    knih::api::declareApiTables(schema);
}

knih::DbError openCompanyData() {
    declareProgramTables();
    // A DbError that tests true is a failure: the company file is not touched when the system file
    // fails, and the store is installed only after both succeed.
    if (knih::DbError e = knih::createSystem()) return e;
    if (knih::DbError e = knih::createCompany(knih::appState().gs_firma)) return e;
    knih::installParametryStore();
    return {};
}

}  // namespace zelvar::shell
