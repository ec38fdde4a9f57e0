// Hooks of the company windows that record what they were asked and answer as a test says.
#pragma once

#include <QFile>
#include <QStringList>
#include <set>

#include "admin/companies/companyhooks.h"

namespace zelvar::testing {

// With no field set, every question gets the answer that lets work go on: login succeeds, no
// company is locked and no right is missing. Only some hooks write to calls; otherWindowsOpen,
// usernameAgenda, spravaAgend and prenosnyTerminalStanic leave no trace there.
class FakeCompanyHooks : public admin::CompanySwitchHooks {
public:
    int windowsOpen = 0;
    QString agenda;
    bool loginOk = true;
    std::set<int> lockedElsewhere;  // companies another workstation works in or holds
    std::set<int> withoutRight;
    bool updateOk = true;
    int terminals = 0;
    QStringList calls;  // "heslotest 3", "stanicetest start 3", "aktudata <folder>", ...

    int otherWindowsOpen() const override { return windowsOpen; }
    QString usernameAgenda() const override { return agenda; }
    bool heslotest(int cislo) override {
        calls << QStringLiteral("heslotest %1").arg(cislo);
        return loginOk;
    }
    bool stanicetest(const QString& action, int cislo) override {
        calls << QStringLiteral("stanicetest %1 %2").arg(action).arg(cislo);
        // True means the company is held elsewhere. With lockedElsewhere = {4}, "start" for 4
        // gives true and for 3 false, while "resetzamek" gives false even for 4, though it is
        // still recorded.
        return action != QLatin1String("resetzamek") && lockedElsewhere.count(cislo) > 0;
    }
    void companyChosen(int cislo, bool repeat) override {
        calls << QStringLiteral("companyChosen %1 %2").arg(cislo).arg(repeat);
    }
    bool spravaAgend(int cislo) override { return withoutRight.count(cislo) == 0; }
    bool aktudata(const QString& folder, const QString& name) override {
        calls << QStringLiteral("aktudata ") + name;
        // A successful update removes the marker file; a refused one leaves it. The folder is
        // joined without a separator, so it must end with one.
        if (updateOk) QFile::remove(folder + QStringLiteral("LblUpdateAgenda"));
        return updateOk;
    }
    void initVykazy(int cislo) override { calls << QStringLiteral("initVykazy %1").arg(cislo); }
    bool sqlNastaveni(const QString& mode) override {
        calls << QStringLiteral("sql ") + mode;
        return true;
    }
    int prenosnyTerminalStanic() const override { return terminals; }
    void nastavsubjekt() override { calls << QStringLiteral("nastavsubjekt"); }
};

}  // namespace zelvar::testing
