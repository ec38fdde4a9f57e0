// What the error handler needs of the data layer and the main window: building a view's
// indexes from its template (SQLIndexView), the per-unit alias lists of the table SQLIndex, the
// aliases of c_CursorInfo, variables naming open tables, reconnecting to the server, fetching
// a busy cursor's rows and repairing a damaged file. The defaults do nothing, so the handler
// works before a data layer is attached.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace zelvar::knih {

class ErrorHandlerHooks {
public:
    virtual ~ErrorHandlerHooks() = default;

    // SQLIndexView: builds the indexes of one view; true when it built them.
    virtual bool buildViewIndexes(const QString& alias) { return false; }
    // Aliases of the rows of c_CursorInfo of the current set of tables, in their order.
    virtual QStringList cursorInfoAliases() { return {}; }
    // The alias list of the table SQLIndex for a failing unit (see pickSqlIndexAliasList);
    // nullopt when the table has no row for it.
    virtual std::optional<QString> sqlIndexAliasList(const QString& unit) { return std::nullopt; }
    // The name itself when a table is open under it; else, when a variable of that name holds
    // the name of an open table, that table; else the name unchanged.
    virtual QString resolveAlias(const QString& name) { return name; }
    // The current alias of the set of tables in use (for searches that name none).
    virtual QString currentAlias() { return {}; }

    // The SQL setup window is open (a lost connection is then not handled by reconnecting).
    virtual bool sqlSetupOpen() { return false; }
    // Opens the SQL setup with CreateSQLHandle, whose dialog lets the user connect again; the
    // outcome is g_sqlhandle.
    virtual void reconnect() {}
    // After a lost connection the user did not restore: unregisters the workstation, closes the
    // main window and ends the event loop.
    virtual void endRun() {}
    // Makes the cursor of the alias fetch all its remaining rows at once.
    virtual void fetchAll(const QString& alias) {}
    // Repairs the damaged file of a table (the name as the error text gives it, without
    // extension); true when a repair was made, so that the command is worth repeating.
    virtual bool repairFile(const QString& fileName) { return false; }
    // The workstation's name as the logs give it (before "/klient").
    virtual QString stationName();
};

// A row of the table SQLIndex.
struct SqlIndexRow {
    enum class Kind {
        Window,        // a window's own method: `program` equals the failing unit
        ClassLibrary,  // a class library's method: the parts after the last dot are equal
    };
    Kind kind = Kind::Window;
    QString program;
    QString aliaslist;
};

// The alias list for a failing unit: the first window row whose program equals the unit, else
// the first class-library row whose method part matches; both case-insensitive.
std::optional<QString> pickSqlIndexAliasList(const std::vector<SqlIndexRow>& rows,
                                             const QString& unit);

// The entries of an alias list: separated by ";", blanks and enclosing quotes removed, empty
// entries left out.
QStringList splitAliasList(const QString& aliaslist);

// The text without one pair of enclosing single or double quotes.
QString stripQuotes(const QString& text);

}  // namespace zelvar::knih
