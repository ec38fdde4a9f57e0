// Barcodes and QR codes of layouts are drawn by generators registered under the symbology's
// name ("qr", "code128", "ean13", ...). The engine itself draws none: the program registers
// its generators at start, and a layout naming one that is not registered is refused.
#pragma once

#include <QImage>
#include <QString>
#include <functional>
#include <optional>

namespace zelvar::knih::report {

struct BarcodeImage {
    QImage image;   // the symbol, one pixel per module (scaled without smoothing)
    QString error;  // why the data cannot be encoded; empty when the image is good
};

using BarcodeGenerator = std::function<BarcodeImage(const QString& data)>;

// Registers (or replaces) the generator of `symbology` (case ignored); an empty function
// removes it.
void registerBarcode(const QString& symbology, BarcodeGenerator generator);
// The registered generator, or nullopt.
std::optional<BarcodeGenerator> barcodeGenerator(const QString& symbology);

}  // namespace zelvar::knih::report
