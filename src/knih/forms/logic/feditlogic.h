// The rules of the edit window `fedit` that need no widget: which row field a control is bound
// to and how a control's value becomes the column's, the SQL empty date, the list of views not
// to be read again while the window is open, the posting button's window and caption, the
// record of the linked files and its temporary key, and the buttons that follow the right edge.
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

#include "knih/core/value.h"
#include "knih/data/schema.h"

namespace zelvar::knih {

class Cursor;

// The row field a control source names: "doklad" (a field of `defaultAlias`) or
// "alias.doklad". Empty field for an empty source.
struct BoundField {
    QString alias;
    QString field;
};
BoundField boundField(const QString& controlSource, const QString& defaultAlias);

// A control's value as `column` holds it: a text typed into a date or number box is read as a
// date (empty when it is none) or a number (0 when empty, decimal comma or point), a number or
// logical of a check box becomes the other where the column needs it. Without a column the
// value is left as it is.
Value columnValue(const ColumnDef* column, const Value& controlValue);

// A date equal to the SQL empty date `g_sqlmindate` (1900-01-01 on the server).
bool isSqlEmptyDate(const Value& value, const QDate& sqlmindate);

// Adds `alias` to the list of views no other window may read again, compared without regard to
// case; the first entry (empty when the list starts) is filled before the list grows.
void addNoRequery(QStringList& list, const QString& alias);

// The books of the open company that the posting button serves.
enum class KontaceBooks {
    None,
    Danova,    // single-entry tax records (agenda letter J)
    Podvojne,  // double-entry books (agenda letter P)
};
KontaceBooks kontaceBooks(const QString& firmoduly);
// "jukontacezad" / "pukontacezad"; empty for None.
QString kontaceWindow(KontaceBooks books);
// The row already has its posting: `jukod` (single-entry) or `pumucet` / `puducet`
// (double-entry) not empty. Fields the table lacks count as empty.
bool hasKontace(KontaceBooks books, const Cursor& row);
// "Kontace", or "Kontace +" once the row has its posting.
QString kontaceCaption(bool posted);

// Where the files linked to a document of an edit window belong: the table and its key field.
// Only the invoice, cash voucher, internal document, bank statement and asset card windows
// have them; `p_source` is the invoice window's table (issued or received invoices).
struct DokumentyTarget {
    QString table;
    QString field;
};
std::optional<DokumentyTarget> dokumentyTarget(const QString& windowName, const QString& p_source);

// The temporary key under which files are linked to a row not saved yet: a row whose stored key
// is empty gets a new key from `generate` the first time and keeps it; a stored row needs none.
QString dokumentyTemporaryKey(QString& temporaryGuid, bool isNewRow,
                              const std::function<QString()>& generate);

// A button whose right edge lies beyond the previous width less 50 keeps its distance from the
// right edge: its new left edge. Other buttons stay.
int followRightEdge(int left, int width, int previousWidth, int newWidth);

}  // namespace zelvar::knih
