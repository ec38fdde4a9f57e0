// The bar-code images of the label layouts, drawn by libzint: EAN-13 (also EAN-8 from seven or
// eight digits; twelve digits get their check digit, thirteen are checked) and Code 128. The
// program registers them with the report engine under "ean13" and "code128".
#pragma once

#include <QString>

#include "knih/report/barcode.h"

namespace zelvar::knih {

inline const QString kSymbologyEan13 = QStringLiteral("ean13");
inline const QString kSymbologyCode128 = QStringLiteral("code128");

// One pixel per module, black on white, without the human-readable text; an empty image and
// the reason when the data cannot be encoded (or the symbology is not one of the two).
report::BarcodeImage barcodeImage(const QString& symbology, const QString& data);

// Registers both generators with the report engine.
void registerLabelBarcodes();

}  // namespace zelvar::knih
