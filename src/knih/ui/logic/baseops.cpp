/*
 * Collects rules the windows share that need no widget: text tests, address and folder building,
 * menu entries, print variables and key repair. Most of them work on their arguments alone; the
 * plug-in list reads the disk, and the key repair writes through the table it is handed. Input
 * that fails a check gives a neutral result such as the base address or an empty list, while the
 * key repair throws when it can't make a unique key.
 */
#include "knih/ui/logic/baseops.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <set>
#include <stdexcept>

#include "knih/core/services.h"

namespace zelvar::knih {

// Letter case counts and one shared character is enough: "AB" against "BC" gives true, while blank
// letters or an empty agenda list give false.
bool messageplus(const QString& letters, const QString& firmoduly) {
    const QString t = letters.trimmed();
    for (QChar c : t) {
        if (firmoduly.contains(c)) return true;
    }
    return false;
}

namespace {

bool allDigits(const QString& s) {
    if (s.isEmpty()) return false;
    for (QChar c : s) {
        // Compares with ASCII bounds because QChar::isDigit would also accept digits of other
        // scripts, which would then go into the address.
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    }
    return true;
}

bool plainFolderName(const QString& s) {
    // Each name must be a single path step; a separator or ".." would make the joined path lead
    // elsewhere.
    return !s.isEmpty() && s != QLatin1String(".") && s != QLatin1String("..") &&
           !s.contains(QLatin1Char('/')) && !s.contains(QLatin1Char('\\')) && !s.contains(QChar(0));
}

}  // namespace

QString sbirkazakonuAddress(const QString& base, const QString& reference) {
    const QString ref = reference.trimmed();
    if (ref.isEmpty()) return base;
    const QStringList parts = ref.split(QLatin1Char('/'));
    if (parts.size() < 2) return base;
    const QString number = parts.at(0).trimmed();
    const QString year = parts.at(1).trimmed();
    if (!allDigits(number) || !allDigits(year)) return base;
    QString address = base + QStringLiteral("/cs/") + year + QLatin1Char('-') + number;
    if (parts.size() > 2) {
        // Joins the remaining pieces with "/" again, so a section that itself contains slashes
        // survives the split.
        const QString section = parts.mid(2).join(QLatin1Char('/')).trimmed();
        if (!section.isEmpty())
            address += QStringLiteral("?text=") +
                       QString::fromLatin1(QUrl::toPercentEncoding(section, "#"));
    }
    return address;
}

QString pluginFolder(const QString& programDir, const QString& module, const QString& button) {
    if (!plainFolderName(module) || !plainFolderName(button)) return {};
    return QDir(programDir)
        .filePath(QStringLiteral("Externi/") + module + QLatin1Char('/') + button);
}

QString pluginPrompt(const QString& fileName) {
    // Only the last extension goes: "EXM_DENNI.v2.sh" becomes "EXM_DENNI.v2" and ends as
    // "Denni.v2".
    QString stem = QFileInfo(fileName).completeBaseName();
    if (stem.startsWith(QLatin1String("exm_"), Qt::CaseInsensitive)) stem = stem.mid(4);
    stem = stem.toLower();
    if (!stem.isEmpty()) stem[0] = stem.at(0).toUpper();
    return stem;
}

std::vector<PluginMenuItem> pluginMenuItems(const QString& folder) {
    std::vector<PluginMenuItem> items;
    if (folder.isEmpty()) return items;
    const QDir dir(folder);
    if (!dir.exists()) return items;
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::NoSymLinks | QDir::Executable,
                                                  QDir::Name | QDir::IgnoreCase);
    int item = kPluginFirstItem;
    for (const QFileInfo& f : files) {
        if (!f.fileName().startsWith(QLatin1String("exm_"), Qt::CaseInsensitive)) continue;
        if (!f.isFile() || f.isSymLink() || !f.isExecutable()) continue;
        const QString prompt = pluginPrompt(f.fileName());
        if (prompt.isEmpty()) continue;
        // The number advances only for an accepted file, so skipped files leave no gaps in the
        // numbering.
        items.push_back({item++, prompt, f.absoluteFilePath()});
    }
    return items;
}

QString pscText(const QString& psc) {
    const QString t = psc.trimmed();
    QString digits;
    for (QChar c : t) {
        // Blanks inside the code are dropped, so "1 1000" also becomes "110 00"; any other
        // character returns the trimmed input at once.
        if (c.isDigit())
            digits += c;
        else if (c != QLatin1Char(' '))
            return t;
    }
    if (digits.size() != 5) return t;
    return digits.left(3) + QLatin1Char(' ') + digits.mid(3);
}

namespace {

void replaceWhenGiven(VariableSet& vars, const char* name, const QString& value) {
    const QString v = value.trimmed();
    if (!v.isEmpty()) vars.set(QString::fromLatin1(name), Value(v));
}

}  // namespace

void applyBranchIdentification(VariableSet& vars, const std::optional<BranchContacts>& branch,
                               const std::optional<SellerContacts>& seller) {
    if (branch) {
        replaceWhenGiven(vars, "p_adresa2u", branch->adresa2);
        replaceWhenGiven(vars, "p_adresa3u", branch->adresa3);
        replaceWhenGiven(vars, "p_adresa4u", branch->adresa4);
        if (!branch->psc.trimmed().isEmpty())
            replaceWhenGiven(vars, "p_pscu", pscText(branch->psc));
        replaceWhenGiven(vars, "p_telefonu", branch->telefon);
        replaceWhenGiven(vars, "p_faxu", branch->fax);
        replaceWhenGiven(vars, "p_mobilu", branch->mobil);
        replaceWhenGiven(vars, "p_mailu", branch->mail);
        replaceWhenGiven(vars, "p_wwwu", branch->www);
    }
    // Runs after the branch so the seller's phone and mail win; a blank seller field leaves the
    // earlier value in place.
    if (seller) {
        replaceWhenGiven(vars, "p_telefonu", seller->telefon);
        replaceWhenGiven(vars, "p_mailu", seller->mail);
    }
}

std::vector<int> rowsNeedingNewGuid(const std::vector<QString>& guids) {
    QMap<QString, int> counts;
    // Keys count as equal without regard to case or outer blanks, and every holder of a duplicate
    // is listed, the first too: "a", "A ", "", "b" gives rows 0, 1 and 2.
    for (const QString& g : guids) ++counts[g.trimmed().toUpper()];
    std::vector<int> rows;
    for (int i = 0; i < static_cast<int>(guids.size()); ++i) {
        const QString key = guids[i].trimmed().toUpper();
        if (key.isEmpty() || counts.value(key) > 1) rows.push_back(i);
    }
    return rows;
}

int repairGuids(GuidRepairTable& table, bool sqlMode, const std::function<QString()>& newGuid) {
    if (sqlMode || !table.hasGuidField()) return 0;
    const std::vector<QString> current = table.guids();
    const std::vector<int> rows = rowsNeedingNewGuid(current);
    if (rows.empty()) {
        // Commits even with nothing to repair, so changes already buffered in the table are
        // written.
        table.commit();
        return 0;
    }
    // The wait notice goes when the work ends, also when the commit fails.
    struct NoticeGuard {
        NoticeGuard() { messages().notice(kGuidRepairNotice, NoticeWait::NoWait); }
        ~NoticeGuard() { messages().clearNotice(); }
    } notice;
    std::set<QString> taken;
    // Holds the old keys too, including those about to be replaced, so a new key can match neither
    // them nor one given earlier in this run.
    for (const QString& g : current) taken.insert(g.trimmed().toUpper());
    for (int row : rows) {
        QString g = newGuid();
        // Makes at most nine attempts in all; an empty result ends the loop early.
        for (int tries = 0; tries < 8 && !g.isEmpty() && taken.count(g.toUpper()); ++tries)
            g = newGuid();
        if (g.isEmpty() || taken.count(g.toUpper()))
            throw std::runtime_error("no new GUID could be made");
        taken.insert(g.toUpper());
        table.setGuid(row, g);
    }
    table.commit();
    return static_cast<int>(rows.size());
}

}  // namespace zelvar::knih
