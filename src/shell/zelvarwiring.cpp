/*
 * Connects the main window with the company, station and login services, in both directions.
 * installZelvarServices() fills the window's hook table with lambdas that forward to the admin and
 * data code and adapt its results, while MainWindowCompanyHooks turns the company list's requests
 * into calls on the window. The lambdas capture nothing, and those that read the company register
 * open their own, so only the company hooks hold on to the window. Company numbers are integers in
 * the admin code and text in the window, so many of the calls convert between the two.
 */
#include "shell/zelvarwiring.h"

#include <QDir>
#include <memory>

#include "admin/companies/companyhooks.h"
#include "admin/companies/companyregister.h"
#include "admin/companies/companyupdate.h"
#include "admin/users/loginservice.h"
#include "admin/users/stationservice.h"
#include "admin/users/ui/userswindows.h"
#include "knih/core/appstate.h"
#include "knih/data/schema.h"
#include "knih/data/schemaupdate.h"
#include "knih/ui/fbase.h"
#include "shell/programtables.h"
#include "shell/windowhost.h"
#include "shell/zelvarwindow.h"

namespace zelvar::shell {

namespace {

// An empty value stays empty, so a caller can still tell "no number" from 0. The value is
// narrowed, so it must fit into an int.
std::optional<int> toInt(const std::optional<qint64>& n) {
    if (!n) return std::nullopt;
    return static_cast<int>(*n);
}

// What the company list asks of the main window.
class MainWindowCompanyHooks : public admin::CompanySwitchHooks {
public:
    explicit MainWindowCompanyHooks(ZelvarWindow& window) : window_(window) {}

    // The company list's own window `firmy` is left out, whatever its letter case: with it and two
    // others open the result is 2.
    int otherWindowsOpen() const override {
        int n = 0;
        for (knih::FBase* w : knih::FBase::openWindows())
            if (w->windowName().compare(QLatin1String("firmy"), Qt::CaseInsensitive) != 0) ++n;
        return n;
    }
    QString usernameAgenda() const override { return window_.life().p_username_agenda; }
    // The answer is turned round: true here means that the window's heslotest() returned false.
    // stanicetest() below passes its result on unchanged.
    bool heslotest(int cislo) override { return !window_.heslotest(QString::number(cislo), false); }
    bool stanicetest(const QString& action, int cislo) override {
        return window_.stanicetest(action, knih::appState().zelvar.p_jmenostanice,
                                   QString::number(cislo), false);
    }
    // The flag changes sense on the way: switchCompany() takes `fromLogin`, so
    // repeatFirstActivation = true arrives there as false.
    void companyChosen(int cislo, bool repeatFirstActivation) override {
        window_.switchCompany(QString::number(cislo), !repeatFirstActivation);
    }
    bool spravaAgend(int cislo) override { return admin::spravaAgendFromPristupy(cislo); }
    bool aktudata(const QString& folder, const QString&) override {
        // The data update brings the company's file to the program's tables.
        const QString cislo =
            QDir::fromNativeSeparators(folder).section(u'/', -1, -1, QString::SectionSkipEmpty);
        // A DbError tests true on failure, hence the negation: true means the update succeeded. A
        // folder ending in "Data/4/" gives "4", because empty parts are skipped.
        return !knih::createCompany(cislo);
    }
    void initVykazy(int cislo) override {
        windowHost().openWindow(QStringLiteral("puparametry"),
                                {QStringLiteral("INIT_VYKAZY_%1").arg(cislo)});
    }
    bool sqlNastaveni(const QString& mode) override {
        return windowHost().openWindow(QStringLiteral("sqlnastaveni"), {mode}).opened;
    }
    void nastavsubjekt() override { window_.nastavsubjekt(); }

private:
    ZelvarWindow& window_;
};

}  // namespace

void installZelvarServices(ZelvarWindow& window) {
    ZelvarHooks& h = window.hooks();
    h.stationNumber = [](const QString& s) { return toInt(admin::stationNumber(s)); };
    h.registerStation = [](const QString& s) { return toInt(admin::registerStation(s)); };
    h.stanicetest = [](const QString& action, const QString& station, const QString& company,
                       bool testinstance) {
        return admin::stanicetest(action, station, company, testinstance);
    };
    // The login window itself decides whether the company has anyone to log in.
    h.login.hasAdministrator = [] { return true; };
    h.login.pristuptest = [](bool allowCompanyChange) {
        QString status;
        return admin::heslotest({}, allowCompanyChange, &status);
    };

    h.company.companies = []() -> knih::Result<QList<CompanyInfo>> {
        admin::CompanyRegister reg;
        if (knih::DbError e = reg.open()) return e;
        QList<CompanyInfo> out;
        for (const admin::CompanyRow& r : reg.companies())
            out << CompanyInfo{QString::number(r.cislo), r.nazev, r.typuc, r.lblupdate};
        return out;
    };
    h.company.insertCompany = [](const CompanyInfo&) -> knih::DbError {
        admin::CompanyRegister reg;
        const knih::Result<bool> r = reg.ensureFirstCompany();
        return r.ok() ? knih::DbError{} : r.error();
    };
    h.company.createCompanyData = [](const QString&) { return openCompanyData(); };
    // A failed query counts as "has rows", so an error leads to the login instead of past it. The
    // value is read only after ok().
    h.company.pristupyHasRows = [] {
        const knih::Result<bool> r = admin::LoginService().loginRequired();
        return !r.ok() || r.value();
    };
    h.updateRows = [] {
        QList<ZelvarHooks::UpdateRow> out;
        admin::CompanyRegister reg;
        // A register that does not open gives an empty list here; the companies hook above hands
        // the error to its caller instead.
        if (reg.open()) return out;
        for (const admin::CompanyRow& r : reg.companies())
            out << ZelvarHooks::UpdateRow{QString::number(r.cislo), r.nazev, r.aktualizace};
        return out;
    };
    h.updateCompanyData = [](const QString& folder, const QString&, const QString&) {
        return !knih::createCompany(QDir(folder).dirName());
    };
    h.firmyaktualizace = [](const QString& company, const QString& name) {
        return admin::firmyaktualizace(company.toInt(), name);
    };

    // The hooks outlive this call and refer to the window without owning it, so the window must
    // exist whenever one of them is called.
    admin::setCompanyHooks(std::make_shared<MainWindowCompanyHooks>(window));
}

}  // namespace zelvar::shell
