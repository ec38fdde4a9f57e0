/*
 * Keeps one process-wide table of barcode generators under lower-cased symbology names, where
 * registration and lookup take the same lock.
 */
#include "knih/report/barcode.h"

#include <QHash>
#include <QMutex>

namespace zelvar::knih::report {

namespace {

struct Registry {
    QMutex mutex;
    QHash<QString, BarcodeGenerator> generators;
};

Registry& registry() {
    // Built on first use, so a static initialiser elsewhere can already register a generator.
    static Registry r;
    return r;
}

}  // namespace

void registerBarcode(const QString& symbology, BarcodeGenerator generator) {
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    if (generator)
        r.generators.insert(symbology.toLower(), std::move(generator));
    else
        r.generators.remove(symbology.toLower());
}

std::optional<BarcodeGenerator> barcodeGenerator(const QString& symbology) {
    Registry& r = registry();
    QMutexLocker lock(&r.mutex);
    auto it = r.generators.constFind(symbology.toLower());
    if (it == r.generators.constEnd()) return std::nullopt;
    // Hands out a copy, which stays usable after the entry is replaced or removed.
    return it.value();
}

}  // namespace zelvar::knih::report
