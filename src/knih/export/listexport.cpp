/*
 * Runs a list export as one fixed sequence, with the dialogs and the file writing supplied by the
 * caller as hooks. The refusal, missing input and cancel exits come before the export cursor is
 * built. After a successful build the cursor stays open while the file hook reads it and is closed
 * afterwards.
 */
#include "knih/export/listexport.h"

#include <algorithm>

#include "knih/access/accesstables.h"
#include "knih/core/services.h"
#include "knih/data/dataset.h"
#include "knih/export/exportfile.h"

namespace zelvar::knih {

ListExportOutcome listExport(const ListExportRequest& request, const ListExportHooks& hooks) {
    if (request.useraccess == kLevelBeztisku) {
        messages().info(kTextNoRight, kTitleWarning);
        return ListExportOutcome::Refused;
    }
    if (!request.set || !request.source) return ListExportOutcome::Failed;
    const std::vector<ListColumn> ordered = inDisplayOrder(request.columns);
    const std::optional<int> asked =
        hooks.askColumnCount ? hooks.askColumnCount(ordered) : std::optional<int>();
    if (!asked || *asked < 1) return ListExportOutcome::Cancelled;
    // A larger answer is cut to the list: 10 asked of 4 columns gives 4, and allColumns becomes
    // true.
    const int count = std::min(*asked, int(ordered.size()));

    messages().notice(kTextPreparing, NoticeWait::NoWait);
    // Must run before buildExportCursor, which reads the rows in their current order.
    if (request.applyExportOrder) request.applyExportOrder();
    ExportBuild options;
    options.windowName = request.windowName;
    options.firma = request.firma;
    options.allColumns = count == int(ordered.size());
    const Result<ExportSource> built =
        buildExportCursor(*request.set, *request.source, exportedColumns(ordered, count), options);
    messages().clearNotice();
    if (!built) {
        messages().error(built.error().message);
        return ListExportOutcome::Failed;
    }
    if (hooks.exportFile) hooks.exportFile(built.value(), request.caption);
    request.set->close(kExportCursor);
    return ListExportOutcome::Exported;
}

}  // namespace zelvar::knih
