// Small helpers of the base window used around the document XML: a unique name of a
// temporary file (`localtempfile`), Czech letters without accents (`removediacritics`) and a
// file name made from a document number that always stays in its folder.
#pragma once

#include <QString>

namespace zelvar::knih {

// The system's temporary folder and a new name of ten characters, an underscore and nine
// upper-case letters or digits, without extension (callers add one). No file of that name
// (with or without an extension the callers use) exists when it is given.
QString localtempfile();

// á č ď ě é í ň ó ř š ť ú ů ý ž and their capitals become a c d e e i n o r s t u u y z and
// their capitals; every other character stays as it is.
QString removediacritics(const QString& text);

// One file name from record text (a document number): trimmed, every "/" and "\" and every
// character a file name cannot hold on either system (control characters, < > : " | ? *)
// replaced by "_", so the name never names another folder; a name that would still be "."
// or ".." gets its dots replaced too.
QString documentFileName(const QString& text);

}  // namespace zelvar::knih
