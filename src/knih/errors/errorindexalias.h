// Views arrive from the server without the local indexes that searches rely on. These find the
// aliases that the searches of a text (a grid column's source, a report layout's line) use,
// so that their indexes can be built before the text is evaluated.
#pragma once

#include <QString>
#include <QStringList>

namespace zelvar::knih {

class ErrorHandlerHooks;

// The aliases the searches of the text use, in the order found: first those of "seek(" (the
// argument after the first comma) and "indexseek(" (after the second comma), then those of
// "set order to ... in <alias>". A search that names no alias uses the current one. Each alias is
// lower case, without enclosing quotes, and resolved through the hooks (a variable naming an
// open table gives that table).
QStringList ErrorIndexAliasList(const QString& text, ErrorHandlerHooks& hooks);

// Builds the indexes of every alias of ErrorIndexAliasList in turn.
void ErrorIndexAlias(const QString& text, ErrorHandlerHooks& hooks);

}  // namespace zelvar::knih
