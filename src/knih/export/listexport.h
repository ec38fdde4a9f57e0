// The list window's `export`: refuses users with the level "beztisku", asks how many columns to
// export, builds `c_Export` from the list's rows in the list's order, hands it to the file
// export `export` under the window's caption and closes it again. The questions are hooks, so
// the list window opens the dialogs and tests answer them.
#pragma once

#include <QString>
#include <functional>
#include <optional>
#include <vector>

#include "knih/export/listcolumns.h"

namespace zelvar::knih {

inline const QString kTextNoRight =
    QStringLiteral("Pro tuto funkci není povoleno přístupové právo.");

struct ListExportRequest {
    DataSet* set = nullptr;          // the list's set of open tables (c_Export goes there)
    const Cursor* source = nullptr;  // the list's rows, in the list's order
    std::vector<ListColumn> columns;
    QString windowName;  // "adresy", "ucdenik", ...
    QString caption;     // the window's caption: the export's name
    QString useraccess;  // the window's access level
    // The journals (`ucdenik`, `pendenik`): the partner of a row's document.
    std::function<QString(const Cursor::RowData&, const TableDef&)> firma;
    // The partner list: puts the list in its remembered order `polesort` before the rows are
    // read.
    std::function<void()> applyExportOrder;
};

struct ListExportHooks {
    // The column-count dialog `exportsloupce` over the columns in display order; nullopt when
    // cancelled.
    std::function<std::optional<int>(const std::vector<ListColumn>& displayOrder)> askColumnCount;
    // The file export `export` of the built result set under the export name.
    std::function<void(const ExportSource& source, const QString& name)> exportFile;
};

enum class ListExportOutcome { Refused, Cancelled, Failed, Exported };

ListExportOutcome listExport(const ListExportRequest& request, const ListExportHooks& hooks);

}  // namespace zelvar::knih
