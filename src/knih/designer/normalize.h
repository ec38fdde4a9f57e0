// The printer settings of a folder's report layouts after the designer was used on one of
// them, so that a layout edited on one workstation prints on any printer of any workstation:
// nothing but the page's orientation and paper size remain (A4 when it has none), or, for
// "XModifikace", no page format at all (the printer's defaults). Only report layouts whose file
// date is today are touched; label layouts never. Texts are Unicode in our layouts, so no
// character set is set on them.
#pragma once

#include <QDate>
#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace zelvar::knih::designer {

// The page settings a printer may keep; everything else of `page` (a device or driver binding
// a hand-edited file may carry) is removed. Margins belong to the layout and stay.
inline const QStringList kPageFormatKeys{QStringLiteral("size"), QStringLiteral("orientation"),
                                         QStringLiteral("width"), QStringLiteral("height")};

// Normalises one layout's root object; true when it changed. `bezPaperSize`: "XModifikace".
bool normalizePrinterSettings(QJsonObject& root, bool bezPaperSize);

struct NormalizeResult {
    QStringList changed;  // layout names rewritten
    QString error;        // the first file that could not be read or written (Czech); empty
};

// Every report layout of `folder` whose file was changed on `today`.
NormalizeResult normalizeFolder(const QString& folder, bool bezPaperSize, const QDate& today);

}  // namespace zelvar::knih::designer
