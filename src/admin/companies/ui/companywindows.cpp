/*
 * Ties window names to the code that builds the company windows, so that a window can be opened by
 * name without the opener knowing its class.
 */
#include "admin/companies/ui/companywindows.h"

#include "admin/companies/ui/dialogs.h"
#include "admin/companies/ui/firmy.h"
#include "admin/companies/ui/firmye.h"
#include "admin/companies/ui/uzivatel.h"
#include "knih/ui/windowfactory.h"

namespace zelvar::admin {

// Nothing is built here: each lambda creates its window when it is called, under the parent it is
// given. The name must stay equal to the one used for opening.
void registerCompanyWindows(knih::WindowFactory& f) {
    f.registerWindow(QStringLiteral("firmy"), [](QWidget* p) { return new Firmy(p); });
    f.registerWindow(QStringLiteral("firmye"), [](QWidget* p) { return new Firmye(p); });
    f.registerWindow(QStringLiteral("firmyf"), [](QWidget* p) { return new Firmyf(p); });
    f.registerWindow(QStringLiteral("firmypristup"),
                     [](QWidget* p) { return new Firmypristup(p); });
    f.registerWindow(QStringLiteral("firmyaktualizace"),
                     [](QWidget* p) { return new Firmyaktualizace(p); });
    f.registerWindow(QStringLiteral("uzivatel"), [](QWidget* p) { return new Uzivatel(p); });
    f.registerWindow(QStringLiteral("param_global"),
                     [](QWidget* p) { return new ParamGlobalWindow(p); });
    f.registerWindow(QStringLiteral("kontrcisrady"),
                     [](QWidget* p) { return new Kontrcisrady(p); });
}

}  // namespace zelvar::admin
