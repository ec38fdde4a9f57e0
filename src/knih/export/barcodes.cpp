/*
 * Checks the text for its symbology, lets libzint encode and draw it into a memory bitmap, and
 * copies that bitmap into a one-bit image. Rejected data comes back as an empty image with a Czech
 * reason, while libzint's own errors pass on its text. The registered generators are thin wrappers
 * that call the same function with their symbology fixed.
 */
#include "knih/export/barcodes.h"

#include <zint.h>

#include <QImage>
#include <memory>

namespace zelvar::knih {

namespace {

// Module height of the symbols in pixels (the layout scales the image to its box).
constexpr float kHeight = 50.0f;

// The symbol is a C object with its bitmap inside; the deleter frees both on the early returns
// too.
struct SymbolDeleter {
    void operator()(zint_symbol* s) const { ZBarcode_Delete(s); }
};

report::BarcodeImage failed(const QString& reason) { return {QImage(), reason}; }

}  // namespace

report::BarcodeImage barcodeImage(const QString& symbology, const QString& data) {
    const QString kind = symbology.toLower();
    const QString text = data.trimmed();
    int type = 0;
    if (kind == kSymbologyEan13) {
        for (const QChar c : text)
            if (c < u'0' || c > u'9')
                return failed(QStringLiteral("EAN obsahuje jiné znaky než číslice"));
        // An empty text passes the digit loop above, so it has to be caught here.
        if (text.isEmpty() || text.size() > 13)
            return failed(QStringLiteral("EAN musí mít 1 až 13 číslic"));
        // With its check digit (8 or 13 digits) the code is checked; shorter codes get theirs.
        type = text.size() == 13 || text.size() == 8 ? BARCODE_EANX_CHK : BARCODE_EANX;
    } else if (kind == kSymbologyCode128) {
        if (text.isEmpty()) return failed(QStringLiteral("kód je prázdný"));
        type = BARCODE_CODE128;
    } else {
        return failed(QStringLiteral("neznámý druh čárového kódu"));
    }

    std::unique_ptr<zint_symbol, SymbolDeleter> symbol(ZBarcode_Create());
    if (!symbol) return failed(QStringLiteral("nedostatek paměti"));
    symbol->symbology = type;
    symbol->height = kHeight;
    symbol->scale = 0.5f;  // one pixel per module
    symbol->show_hrt = 0;
    symbol->input_mode = UNICODE_MODE;
    // UNICODE_MODE makes libzint read its input as UTF-8, so the encoding here and the mode set
    // above belong together.
    const QByteArray bytes = text.toUtf8();
    const int rc = ZBarcode_Encode_and_Buffer(
        symbol.get(), reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size()),
        0);
    // Codes below ZINT_ERROR are warnings, and the symbol is still drawn; the image is given up
    // for real errors or a missing bitmap.
    if (rc >= ZINT_ERROR || !symbol->bitmap) return failed(QString::fromLatin1(symbol->errtxt));

    const int w = symbol->bitmap_width;
    const int h = symbol->bitmap_height;
    QImage image(w, h, QImage::Format_Mono);
    // Format_Mono pixels are indexes into this colour table, so the loop below writes 1 for black
    // and 0 for white.
    image.setColor(0, qRgb(255, 255, 255));
    image.setColor(1, qRgb(0, 0, 0));
    const unsigned char* p = symbol->bitmap;
    // The bitmap has three bytes per pixel, row after row without padding. The drawing is black on
    // white, so the first byte of the three is enough to tell a bar from a gap.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x, p += 3) image.setPixel(x, y, p[0] < 128 ? 1 : 0);
    return {image, QString()};
}

void registerLabelBarcodes() {
    report::registerBarcode(
        kSymbologyEan13, [](const QString& data) { return barcodeImage(kSymbologyEan13, data); });
    report::registerBarcode(kSymbologyCode128, [](const QString& data) {
        return barcodeImage(kSymbologyCode128, data);
    });
}

}  // namespace zelvar::knih
