/*
 * Ties three window names to two dialog classes: "tisk" creates Tisk, while "sstisk" and "sslabel"
 * both create Sstisk and differ only in its labels argument.
 */
#include "knih/print/ui/printwindows.h"

#include "knih/print/ui/sstisk.h"
#include "knih/print/ui/tisk.h"
#include "knih/ui/windowfactory.h"

namespace zelvar::knih::print {

void registerPrintWindows() {
    auto& f = WindowFactory::instance();
    f.registerWindow(QStringLiteral("tisk"), [](QWidget* parent) { return new Tisk(parent); });
    f.registerWindow(QStringLiteral("sstisk"),
                     [](QWidget* parent) { return new Sstisk(false, parent); });
    f.registerWindow(QStringLiteral("sslabel"),
                     [](QWidget* parent) { return new Sstisk(true, parent); });
}

}  // namespace zelvar::knih::print
