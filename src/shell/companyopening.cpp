/*
 * Opens a company by running deffirmu over the shared appState(): it settles the company row
 * first, then the agenda letters, the SQL connection, the optional interface steps and finally the
 * identification, name and payroll period. Later steps read what earlier ones stored, so the order
 * matters: the letters need g_typuc, and the overview needs the letters. Work outside this code
 * goes through hooks that are tested before each call. The small functions above deffirmu compute
 * single values for it, while heslotest, testostrev and kontrolattoption stand apart and serve the
 * login, the search for outside programs and the check of old layouts.
 */
#include "shell/companyopening.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

#include "knih/core/appstate.h"
#include "knih/core/services.h"
#include "knih/settings/variables.h"
#include "knih/settings/zelvarcfg.h"

namespace zelvar::shell {

using knih::Value;

namespace {

// Letters are matched in either case, and spaces are dropped as well.
QString withoutLetters(const QString& text, const QString& letters) {
    QString out;
    for (QChar c : text)
        if (!letters.contains(c, Qt::CaseInsensitive) && c != u' ') out += c;
    return out;
}

void addMissing(QString& letters, QChar letter) {
    if (!letters.contains(letter, Qt::CaseInsensitive)) letters += letter;
}

}  // namespace

QString firmoduly(const QString& typuc, const QString& moduly) {
    const QString type = typuc.trimmed().toUpper();
    const qsizetype j = moduly.indexOf(u'J', 0, Qt::CaseInsensitive);
    const qsizetype p = moduly.indexOf(u'P', 0, Qt::CaseInsensitive);
    // With the letters "JFSPZM12", type J takes the run from J up to P, "JFS", and adds what
    // remains after removing the listed letters, "2", giving "JFS2". Type P takes everything from
    // P on, "PZM12", and type N drops only J and P, "FSZM12". Another type gets the letters
    // unchanged; J or P without its own letter gets none.
    if (type == QLatin1String("J")) {
        if (j < 0) return {};
        if (p >= 0 && p > j)
            return QString(moduly.mid(j, p - j) + withoutLetters(moduly, QStringLiteral("JPFSZM1")))
                .remove(u' ');
        return moduly.mid(j).trimmed();
    }
    if (type == QLatin1String("P")) return p < 0 ? QString() : moduly.mid(p).trimmed();
    if (type == QLatin1String("N")) return withoutLetters(moduly, QStringLiteral("JP"));
    return moduly;
}

QString firmodulyAdditions(const QString& letters, bool eshopOn) {
    QString out = letters;
    // Looks at the growing result, but no added letter is itself a condition further down, so the
    // order of the tests decides only the order of the additions. "I2" with the e-shop on becomes
    // "I2GA9".
    const auto has = [&out](QChar c) { return out.contains(c, Qt::CaseInsensitive); };
    if (has(u'1') || has(u'2')) addMissing(out, u'G');
    if (has(u'2')) addMissing(out, u'A');
    if (has(u'3')) addMissing(out, u'K');
    if (has(u'4')) addMissing(out, u'V');
    if (has(u'I') && eshopOn) addMissing(out, u'9');
    return out;
}

QString companyLine(const QString& cislo, const QString& nazev, const QString& typuc) {
    QString line = QStringLiteral(" ") + cislo.trimmed() + QStringLiteral(") \"") +
                   nazev.trimmed() + QStringLiteral("\"");
    const QString type = typuc.trimmed().toUpper();
    if (type == QLatin1String("J")) line += QStringLiteral("  (Daňová evidence)");
    if (type == QLatin1String("P")) line += QStringLiteral("  (Podvojné účetnictví)");
    return line;
}

QString payrollPeriod(const QDate& today) {
    // addMonths shortens the day to fit the month: 31 March 2024 gives 29 February and so
    // "202402", where going back 30 days would stay in March.
    const QDate before = today.addMonths(-1);
    return QString::number(before.year()) + QString::number(before.month()).rightJustified(2, u'0');
}

Identification readIdentification(const QString& companyDir) {
    Identification id;
    knih::VariableSet set;
    // A file that cannot be read gives the defaults: exists false, empty texts and p_dphu true.
    if (set.read(QDir(companyDir).filePath(kIdentificationFile)) != knih::ReadResult::Read)
        return id;
    id.exists = true;
    const auto text = [&set](const QString& name) -> QString {
        const knih::Variable* v = set.find(name);
        // Arrays are ruled out before std::get, which would throw on the wrong alternative; an
        // array or a missing variable reads as empty text.
        return v && !knih::isArray(*v) ? knih::textOf(std::get<Value>(*v)) : QString();
    };
    id.p_adresa1u = text(QStringLiteral("p_adresa1u"));
    id.p_dicu = text(QStringLiteral("p_dicu"));
    id.p_guidu = text(QStringLiteral("p_guidu"));
    id.p_ibanu = text(QStringLiteral("p_ibanu"));
    // Taken over only when it is a logical value; otherwise the default true stays and reaches
    // gf_platce.
    if (const knih::Variable* v = set.find(QStringLiteral("p_dphu"));
        v && !knih::isArray(*v) && knih::typeOf(std::get<Value>(*v)) == knih::ValueType::Logical)
        id.p_dphu = knih::logicalOf(std::get<Value>(*v));
    return id;
}

Subject nastavsubjekt(const Identification& id, const QString& firnazev) {
    Subject s;
    s.Nazev = firnazev.trimmed();
    s.DIC = id.p_dicu.trimmed();
    s.IBAN = id.p_ibanu.trimmed();
    s.GUID = id.p_guidu.trimmed();
    return s;
}

QStringList searchPath(const QString& programDir) {
    QStringList out;
    // Only builds the paths, in this fixed order; whether the folders exist is not checked.
    const QDir dir(programDir);
    for (const char* sub : {"Form", "Sestavy", "Knih", "Menu", "Prog", "Bitm"})
        out << dir.filePath(QString::fromLatin1(sub));
    return out;
}

CompanyOpeningResult deffirmu(const CompanyOpeningHooks& hooks) {
    knih::AppState& s = knih::appState();
    CompanyOpeningResult result;
    // The mere presence of LblUpdate in the program folder marks a new version; its content is not
    // read.
    const bool update = QFileInfo::exists(QDir(s.programDir).filePath(QStringLiteral("LblUpdate")));

    // Company folder, and the local copy's first filling.
    s.g_pathfirma = s.companyDir();
    if (s.g_oapplocalsession && hooks.prepareLocalCompany) hooks.prepareLocalCompany(s.gs_firma);

    // The register: an empty one gets company 1; after a new version a hint on the types.
    QList<CompanyInfo> rows;
    if (hooks.companies) {
        auto r = hooks.companies();
        if (r.ok()) rows = r.value();
    }
    if (rows.isEmpty()) {
        CompanyInfo first{QStringLiteral("1"), QStringLiteral("ZELVAR"), QStringLiteral("J")};
        if (hooks.insertCompany) {
            if (knih::DbError e = hooks.insertCompany(first)) knih::messages().error(e.message);
        }
        // Added even when the insert reported an error, because rows.first() below needs at least
        // one row.
        rows << first;
    } else if (update) {
        bool typeN = false;
        for (const CompanyInfo& c : rows) typeN = typeN || c.typuc.trimmed().toUpper() == u'N';
        if (typeN) knih::messages().info(kTextTypUcetnictvi, kTitleRecommendation);
    }
    // Every company is flagged, since each one needs the update at its own opening. The copy in
    // rows is changed too, because company->lblupdate is read from it when connecting.
    if (update && s.g_sqlverze && hooks.setLblupdate)
        for (CompanyInfo& c : rows) {
            hooks.setLblupdate(c.cislo, true);
            c.lblupdate = true;
        }

    // The remembered company, else the first one.
    const CompanyInfo* company = &rows.first();
    for (const CompanyInfo& c : rows)
        if (c.cislo.trimmed() == s.gs_firma.trimmed()) company = &c;
    s.gs_firma = company->cislo.trimmed();
    s.g_typuc = company->typuc.trimmed().toUpper();
    // Set a second time because gs_firma may just have fallen back to the first company.
    s.g_pathfirma = s.companyDir();

    // The folder has to be there before the company's data file is created in it.
    QDir().mkpath(s.companyDir());
    if (hooks.createCompanyData) {
        if (knih::DbError e = hooks.createCompanyData(s.gs_firma))
            knih::messages().error(e.message);
    }

    const bool eshop = knih::uzivatelconfig(QStringLiteral("ESHOP"), 1, QStringLiteral("OFF"))
                           .trimmed()
                           .toUpper() == QLatin1String("ON");
    s.g_firmoduly = firmodulyAdditions(firmoduly(s.g_typuc, s.g_moduly), eshop);

    if (s.g_sqlverze) {
        // In SQL mode an unset connectCompany counts as a failed connection. The early return
        // leaves the company, type, letters and path already switched, but the name, gf_platce and
        // payroll period untouched.
        if (!hooks.connectCompany || !hooks.connectCompany(company->lblupdate)) {
            result.ok = false;
            return result;
        }
        // Cleared only after a successful connection, so a failed update is tried again at the
        // next opening.
        if (company->lblupdate && hooks.setLblupdate) hooks.setLblupdate(s.gs_firma, false);
    }
    // In SQL mode hasDravune is not asked at all.
    if ((s.g_sqlverze || (hooks.hasDravune && hooks.hasDravune())) && hooks.dravuneParametry)
        hooks.dravuneParametry();
    if (hooks.apidefinice) hooks.apidefinice();
    if (hooks.defstrom) hooks.defstrom();

    const bool prehled = s.g_firmoduly.contains(u'1');
    result.modulukoly = prehled;
    if (hooks.showPrehled) hooks.showPrehled(prehled);
    if (prehled && hooks.companyDataExist && hooks.companyDataExist() && hooks.zelvarickyPrehled)
        result.zelvarickyPrehled = hooks.zelvarickyPrehled(
            s.g_typuc == u'J' ? QStringLiteral("juparametry") : QStringLiteral("puparametry"));
    // An unset pristupyHasRows does not count as an empty table, so the page then stays closed.
    // Tasks mode is chosen when zelvarickyPrehled is false.
    if (!update && prehled && hooks.pristupyHasRows && !hooks.pristupyHasRows()) {
        // Nobody has to log in: the overview page comes at once.
        if (hooks.openOverview) hooks.openOverview(!result.zelvarickyPrehled);
        result.overviewShown = true;
    }
    if (hooks.defplocha) hooks.defplocha();
    if (hooks.showMenus) hooks.showMenus();

    const Identification id = readIdentification(s.companyDir());
    // The name comes from the identification, then from the register, and last from the number, so
    // g_firnazev is never empty.
    if (!id.p_adresa1u.trimmed().isEmpty())
        s.g_firnazev = id.p_adresa1u.trimmed();
    else if (!company->nazev.trimmed().isEmpty())
        s.g_firnazev = company->nazev.trimmed();
    else
        s.g_firnazev = QStringLiteral("Firma č. ") + s.gs_firma;
    s.gf_platce = id.p_dphu;
    result.subject = nastavsubjekt(id, s.g_firnazev);

    s.g_mzobdobi = payrollPeriod(knih::clock().today());
    result.companyLine = companyLine(s.gs_firma, company->nazev, s.g_typuc);
    if (hooks.setCompanyLine) hooks.setCompanyLine(result.companyLine);
    return result;
}

bool heslotest(const LoginHooks& hooks, const std::optional<QString>& company,
               bool allowCompanyChange) {
    knih::AppState& s = knih::appState();
    const QString saved = s.gs_firma;
    // The connection is switched only for a named company in SQL mode when the login may not
    // change the company.
    const bool switchConnection = company && s.g_sqlverze && !allowCompanyChange;
    if (company) {
        s.gs_firma = *company;
        if (switchConnection && (!hooks.connect || !hooks.connect(*company))) return false;
    }
    bool refused = false;
    // Without an administrator, or without the hooks, no window opens and the login counts as not
    // refused.
    if (hooks.hasAdministrator && hooks.hasAdministrator() && hooks.pristuptest)
        refused = hooks.pristuptest(allowCompanyChange);
    if (company) {
        // The named company holds only for the login. Without one nothing is restored, so a change
        // the window makes to gs_firma stays.
        s.gs_firma = saved;
        if (switchConnection && (!hooks.connect || !hooks.connect(saved))) return false;
    }
    return refused;
}

OutsidePrograms testostrev(const RegistryReader& reader) {
    OutsidePrograms out;
    if (!reader) return out;
    // Adds the closing slash so that a file name can be appended. An empty path stays empty, as a
    // lone slash would point to the root.
    const auto folder = [](QString path) {
        path = path.trimmed();
        if (!path.isEmpty() && !path.endsWith(u'/') && !path.endsWith(u'\\')) path += u'/';
        return path;
    };
    QString ostrev = folder(reader(QStringLiteral("HKEY_CURRENT_USER"),
                                   QStringLiteral("Ostrev2001\\Obecne"), QStringLiteral("CurDir")));
    if (!ostrev.isEmpty() && QFileInfo::exists(ostrev + QStringLiteral("ostrev7.exe")))
        out.p_ostrevpath = ostrev;
    QString pkkb = folder(
        reader(QStringLiteral("HKEY_LOCAL_MACHINE"),
               QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\App paths\\pkkb.exe"),
               QStringLiteral("Path")));
    if (!pkkb.isEmpty() && QFileInfo::exists(pkkb + QStringLiteral("pkkb.exe")))
        out.p_pkkbpath = pkkb;
    out.p_tresmonapath =
        reader(QStringLiteral("HKEY_CURRENT_USER"), QStringLiteral("Software\\Morvane\\Tresmona"),
               QStringLiteral("PathProg"))
            .trimmed();
    out.p_tresmonaconnstring =
        reader(QStringLiteral("HKEY_CURRENT_USER"), QStringLiteral("Software\\Morvane\\Tresmona"),
               QStringLiteral("ConnString"))
            .trimmed();
    const QString hub = reader(QStringLiteral("HKEY_CLASSES_ROOT"),
                               QStringLiteral("ZelvarHub\\Shell\\Open\\Command"), QString());
    // Takes the program between the first two quotes: for "D:/h.exe" followed by arguments q1 is 0
    // and q2 is 9, so eight characters are cut out. A command without quotes, with a single one or
    // with an empty pair fails the test below.
    const qsizetype q1 = hub.indexOf(u'"');
    const qsizetype q2 = q1 < 0 ? -1 : hub.indexOf(u'"', q1 + 1);
    if (q2 > q1 + 1) {
        const QString program = hub.mid(q1 + 1, q2 - q1 - 1);
        if (QFileInfo(program).isFile()) out.p_zelvarhubfullpath = program;
    }
    return out;
}

namespace {

// Goes down first, so deeper layouts are listed before those of the folder above. Files are listed
// only for child folders, which is why layouts directly in the starting folder are left out.
void treatFolder(const QDir& dir, const QDate& versionDate, QStringList& treated) {
    for (const QString& sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        if (sub.startsWith(u'.')) continue;
        const QDir child(dir.filePath(sub));
        treatFolder(child, versionDate, treated);
        for (const QFileInfo& f :
             child.entryInfoList({QStringLiteral("*.report.json"), QStringLiteral("*.label.json")},
                                 QDir::Files, QDir::Name)) {
            // An invalid version date lets no file through, and a file changed on the version date
            // itself no longer counts as old.
            if (!versionDate.isValid() || f.lastModified().date() >= versionDate) continue;
            QFile file(f.filePath());
            if (!file.open(QIODevice::ReadOnly)) continue;
            // Our layouts name fonts by family only and are drawn in Unicode, so every font
            // already covers the Central European characters: a readable layout stays as it is.
            if (QJsonDocument::fromJson(file.readAll()).isNull()) continue;
            treated << f.filePath();
        }
    }
}

}  // namespace

QStringList kontrolattoption(const QString& folder, const QDate& versionDate) {
    QStringList treated;
    treatFolder(QDir(folder), versionDate, treated);
    return treated;
}

}  // namespace zelvar::shell
