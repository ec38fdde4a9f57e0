/*
 * Keeps the batch-posting ticks of the current company in a settings file and turns them into the
 * code list held by g_onluct. Saving refreshes that list at once, while loadOnluct rebuilds it
 * from the file.
 */
#include "admin/companies/paramglobal.h"

#include <QDir>

#include "knih/core/appstate.h"
#include "knih/settings/variables.h"

namespace zelvar::admin {

using namespace zelvar::knih;

namespace {

QString file() {
    return QDir(appState().companyDir()).filePath(QStringLiteral("pm_parametry.001"));
}

// A variable that is missing or is an array counts as unticked.
bool flag(const VariableSet& v, const QString& name) {
    const Variable* p = v.find(name);
    return p && !isArray(*p) && logicalOf(std::get<Value>(*p));
}

}  // namespace

// Works by negation: with pok and fak ticked the result is BUIDSK, and with all five ticked it is
// empty.
QString ParamGlobal::onluct() const {
    QString s;
    if (!pok) s += QStringLiteral("PO");
    if (!ban) s += QStringLiteral("BU");
    if (!ind) s += QStringLiteral("ID");
    if (!fak) s += QStringLiteral("FV");
    if (!skl) s += QStringLiteral("SK");
    return s;
}

ParamGlobal ParamGlobal::load() {
    VariableSet v;
    v.read(file());
    ParamGlobal p;
    p.pok = flag(v, QStringLiteral("pm_lucdavpok"));
    p.ban = flag(v, QStringLiteral("pm_lucdavban"));
    p.ind = flag(v, QStringLiteral("pm_lucdavind"));
    p.fak = flag(v, QStringLiteral("pm_lucdavfak"));
    p.skl = flag(v, QStringLiteral("pm_lucdavskl"));
    return p;
}

void ParamGlobal::save() const {
    VariableSet v;
    v.set(QStringLiteral("pm_lucdavpok"), Value(pok));
    v.set(QStringLiteral("pm_lucdavban"), Value(ban));
    v.set(QStringLiteral("pm_lucdavind"), Value(ind));
    v.set(QStringLiteral("pm_lucdavfak"), Value(fak));
    v.set(QStringLiteral("pm_lucdavskl"), Value(skl));
    v.write(file());
    // Comes after the write, so a write that throws leaves the old list in force.
    g_onluct() = onluct();
}

QString& g_onluct() {
    static QString value = kOnluctAll;
    return value;
}

void loadOnluct() { g_onluct() = ParamGlobal::load().onluct(); }

}  // namespace zelvar::admin
