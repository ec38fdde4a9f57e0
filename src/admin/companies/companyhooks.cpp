/*
 * Keeps one process-wide hooks object, which companyHooks() hands out by reference and
 * setCompanyHooks() replaces. Until one is set, DefaultHooks answers with constants, except for
 * the management right, which is worked out from the company's pristupy table. A reference taken
 * earlier may dangle after a replacement, so callers should fetch it anew.
 */
#include "admin/companies/companyhooks.h"

#include "knih/access/accesstables.h"
#include "knih/core/appstate.h"
#include "knih/data/dataset.h"

namespace zelvar::admin {

using namespace zelvar::knih;

namespace {

class DefaultHooks : public CompanySwitchHooks {
public:
    int otherWindowsOpen() const override { return 0; }
    QString usernameAgenda() const override { return {}; }
    bool heslotest(int) override { return true; }
    bool stanicetest(const QString&, int) override { return false; }
    void companyChosen(int, bool) override {}
    bool spravaAgend(int cislo) override { return spravaAgendFromPristupy(cislo); }
    bool aktudata(const QString&, const QString&) override { return true; }
    void initVykazy(int) override {}
    bool sqlNastaveni(const QString&) override { return false; }
};

std::shared_ptr<CompanySwitchHooks>& installed() {
    static std::shared_ptr<CompanySwitchHooks> hooks = std::make_shared<DefaultHooks>();
    return hooks;
}

}  // namespace

void setCompanyHooks(std::shared_ptr<CompanySwitchHooks> hooks) {
    // A null pointer restores the defaults, so companyHooks() can dereference without a test.
    installed() = hooks ? std::move(hooks) : std::make_shared<DefaultHooks>();
}

CompanySwitchHooks& companyHooks() { return *installed(); }

bool spravaAgendFromPristupy(int cislo) {
    DataSet set;
    auto c =
        set.use(QStringLiteral("pristupy"), QStringLiteral("pristupy"), QString::number(cislo));
    // Without a readable user table nobody administers the company.
    if (!c) return true;
    Cursor& p = *c.value();
    bool hasAdmin = false;
    std::optional<bool> user;
    const QString key = appState().zelvar.p_heslo.trimmed();
    // The scan covers all rows, since an administrator may come after the user's own row. Without
    // an administrator the right is granted whatever the user's row says; with one, an empty key
    // or no matching row yields false.
    for (bool ok = p.first(); ok && !p.atEnd(); ok = p.next()) {
        if (rightCode(p.text(QStringLiteral("p0"))) == rightcode::kPlny) hasAdmin = true;
        if (!key.isEmpty() && p.guid().compare(key, Qt::CaseInsensitive) == 0)
            user = levelOfCode(rightCode(p.text(QStringLiteral("p4")))) != kLevelZadny;
    }
    if (!hasAdmin) return true;
    return user.value_or(false);
}

}  // namespace zelvar::admin
