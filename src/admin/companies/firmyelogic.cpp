/*
 * Holds the rules of the company editor and of company deletion, without any window.
 * FirmyeLogic::open() fills the public fields from the source row and, for a new company or a
 * copy, appends an uncommitted row; ulozit() checks the fields, commits the row and then builds
 * the company's folder or database, while zpet() drops the row. Both rely on the row number and
 * source snapshot taken by open(), so open() must come first. Deletion goes the same way round:
 * the register row is committed before data are removed.
 */
#include "admin/companies/firmyelogic.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <set>

#include "knih/core/appstate.h"
#include "knih/core/services.h"
#include "knih/data/schemaupdate.h"
#include "knih/data/sqlitestore.h"

namespace zelvar::admin {

using namespace zelvar::knih;

namespace {

// Same order as kTypyAgendy: an index found here also picks the entry text there.
const QStringList kCodes{QStringLiteral("J"), QStringLiteral("P"), QStringLiteral("N")};

bool isDatabaseFile(const QString& name) {
    const QString n = name.toLower();
    return n.endsWith(QLatin1String(".db")) || n.endsWith(QLatin1String("-wal")) ||
           n.endsWith(QLatin1String("-shm")) || n.endsWith(QLatin1String("-journal"));
}

// Copies one file over an older one of the same name.
bool copyOver(const QString& from, const QString& to) {
    // QFile::copy() refuses to write over an existing file, so the old one has to go first.
    if (QFileInfo::exists(to) && !QFile::remove(to)) return false;
    return QFile::copy(from, to);
}

// A consistent copy of an SQLite file, also while another connection has it open.
bool copyDatabase(const QString& from, const QString& to) {
    SqliteOptions o;
    o.readOnly = true;
    auto src = SqliteStore::open(from, o);
    if (!src) return false;
    // VACUUM INTO fails on a target that already has content. The source is opened before this, so
    // an unreadable source leaves the old target in place.
    if (QFileInfo::exists(to) && !QFile::remove(to)) return false;
    auto r = src.value()->exec(QStringLiteral("VACUUM INTO ?"), {QVariant(to)});
    return r.ok();
}

// Without content the file is created empty; its presence alone is the mark.
void writeMarker(const QString& folder, const QString& name, const QByteArray& content = {}) {
    QFile f(QDir(folder).filePath(name));
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(content);
}

std::vector<int> usedNumbers(CompanyRegister& reg) {
    std::vector<int> used;
    for (const CompanyRow& r : reg.companies()) used.push_back(r.cislo);
    return used;
}

}  // namespace

QString typucOfEntry(int entry) { return kCodes.value(entry, QStringLiteral("N")); }

// Unknown codes map to entry 2, "N", so the result is always a valid index into kCodes and
// kTypyAgendy.
int entryOfTypuc(const QString& typuc) {
    const int i = kCodes.indexOf(typuc.trimmed().toUpper());
    return i < 0 ? 2 : i;
}

// Counts up from the lowest number in use, not from 1: {1, 2, 4} gives 3, {5, 6} gives 7.
int newCompanyNumber(const std::vector<int>& used) {
    if (used.empty()) return 1;
    const std::set<int> s(used.begin(), used.end());
    int n = *s.begin();
    while (s.count(n)) ++n;
    return n;
}

// Starts right after the source and ignores gaps below it: used {1, 3, 4, 6} with source 3 gives
// 5.
int copyCompanyNumber(const std::vector<int>& used, int source) {
    const std::set<int> s(used.begin(), used.end());
    int n = source + 1;
    while (s.count(n)) ++n;
    return n;
}

QString prevodName(const QString& name, int year) {
    // Both the year and its successor must have four digits, hence 9998 as the upper limit; other
    // values, such as the default 0, leave the name alone.
    if (year < 1000 || year > 9998) return name;
    QString out = name;
    out.replace(QString::number(year), QString::number(year + 1));
    // "Firma 2023" with year 2023 becomes "Firma 2024"; the cut keeps the result within the 30
    // characters of the `nazev` column.
    return out.left(30);
}

std::optional<FirmyeAction> firmyeAction(const QString& action) {
    const QString a = action.trimmed().toUpper();
    if (a == QLatin1String("NEW")) return FirmyeAction::New;
    if (a == QLatin1String("COP")) return FirmyeAction::Cop;
    if (a == QLatin1String("EDI")) return FirmyeAction::Edi;
    if (a == QLatin1String("COP_PREVOD")) return FirmyeAction::CopPrevod;
    return std::nullopt;
}

FirmyeLogic::FirmyeLogic(CompanyRegister& reg, FirmyeAction action, int year,
                         CompanySwitchHooks& hooks)
    : reg_(reg), action_(action), year_(year), hooks_(hooks) {
    copy_ = action == FirmyeAction::Cop || action == FirmyeAction::CopPrevod;
}

Cursor& FirmyeLogic::row() { return reg_.cursor(); }

QString FirmyeLogic::nameCaption() const {
    return action_ == FirmyeAction::CopPrevod ? QStringLiteral("Nový název")
                                              : QStringLiteral("Název");
}

// Only a copy or an edit requires the source row. For a new company it is optional and just
// preselects the accounting type.
DbError FirmyeLogic::open(qint64 sourceId) {
    if (DbError e = reg_.open()) return e;
    Cursor& f = row();
    const bool haveSource = sourceId != 0 && f.goTo(sourceId);
    if (haveSource) source_ = companyRowAt(f);
    if (copy_ && !haveSource)
        return DbError::notFound(QStringLiteral("Kopírovaná firma nenalezena."));

    if (action_ == FirmyeAction::Edi) {
        if (!haveSource) return DbError::notFound(QStringLiteral("Firma nenalezena."));
        rowId_ = sourceId;
        cislo = source_.cislo;
        nazev = source_.nazev;
        zalohovat = source_.zalohovat;
        aktualizace = source_.aktualizace;
        obdobi = source_.obdobi;
        datZalohy = source_.dat_zalohy;
        const int entry = entryOfTypuc(source_.typuc);
        // A company without accounting may still be given a type, so the full list stays.
        // Otherwise the list shrinks to the one current type: "P" is entry 1, leaving {"Podvojné"}
        // and {"P"} with typEntry 0.
        if (kCodes.at(entry) == QLatin1String("N")) {
            typEntry = entry;
            typeEnabled_ = true;
        } else {
            typeEntries_ = {kTypyAgendy.at(entry)};
            typeCodes_ = {kCodes.at(entry)};
            typEntry = 0;
            typeEnabled_ = false;
        }
        return {};
    }

    // Collected before the append, so the new row's own number cannot count as taken.
    const std::vector<int> used = usedNumbers(reg_);
    cislo = copy_ ? copyCompanyNumber(used, source_.cislo) : newCompanyNumber(used);
    obdobi = clock().today().year();
    zalohovat = true;
    aktualizace = true;
    if (copy_) {
        nazev =
            action_ == FirmyeAction::CopPrevod ? prevodName(source_.nazev, year_) : source_.nazev;
        const int entry = entryOfTypuc(source_.typuc);
        typeEntries_ = {kTypyAgendy.at(entry)};
        typeCodes_ = {kCodes.at(entry)};
        typEntry = 0;
        typeEnabled_ = false;
    } else {
        typEntry = haveSource ? entryOfTypuc(source_.typuc) : 0;
        typeEnabled_ = true;
    }
    // The row exists only in the cursor until ulozit() commits it; zpet() reverts it.
    if (DbError e = f.append()) return e;
    rowId_ = f.recno();
    f.set(QStringLiteral("cislo"), Decimal(cislo));
    f.set(QStringLiteral("obdobi"), Decimal(obdobi));
    if (copy_) {
        f.set(QStringLiteral("nazev"), nazev);
        f.set(QStringLiteral("subjekt_guid"), source_.subjekt_guid);
        f.set(QStringLiteral("typuc"), typeCodes_.at(0));
    }
    return {};
}

bool FirmyeLogic::validateCislo(int entered, int before) {
    if (entered <= 0) {
        messages().info(kTextZadejtePoradi, QStringLiteral("Info"));
        return false;
    }
    // The register as stored now: a number another workstation took meanwhile counts too.
    CompanyRegister stored;
    for (const CompanyRow& r : stored.companies()) {
        // The edited row itself is skipped by its record number, so an unchanged number is no
        // duplicate.
        if (r.cislo == entered && r.id != rowId_) {
            messages().info(QStringLiteral("Duplicitní pořadové číslo firmy (\"") +
                                r.nazev.trimmed() + QStringLiteral("\")"),
                            kTitleWarning);
            // Only a duplicate puts the box back to `before`; a number of 0 or less leaves `cislo`
            // untouched.
            cislo = before;
            return false;
        }
    }
    return true;
}

// The steps run from harmless to lasting: checks and questions, then the source lock, then the
// commit, and the folder last. A false result before the commit leaves the window open with the
// entered values still in the fields.
bool FirmyeLogic::ulozit() {
    Cursor& f = row();
    if (!f.goTo(rowId_)) return false;
    // Checked again here, because another workstation may have taken the number since the box was
    // left.
    if (isNew() && !validateCislo(cislo, cislo)) return false;
    if (action_ == FirmyeAction::Edi && !hooks_.spravaAgend(cislo)) {
        messages().info(kTextBezPrava.arg(cislo));
        return false;
    }
    if (copy_ && !hooks_.spravaAgend(source_.cislo)) {
        messages().info(kTextBezPrava.arg(source_.cislo));
        return false;
    }

    bool update = false;
    // In SQL mode the folder check is skipped. Otherwise existing files are never overwritten: the
    // user either has them updated in place, which also means that a copy's source is not copied,
    // or the save stops.
    if (isNew() && !appState().g_sqlverze) {
        const QDir folder(CompanyRegister::companyFolder(cislo));
        if (folder.exists() && !folder.entryList(QDir::Files).isEmpty()) {
            const Answer a = messages().messageBox(
                {kTextStarsiData, kTitleWarning, MessageIcon::Information, Buttons::YesNo});
            if (a != Answer::Yes) {
                messages().info(kTextSlozkaObsazena);
                return false;
            }
            update = true;
        }
    }
    // The source is copied under its company lock: nobody else may work in it meanwhile.
    const bool locked = copy_ && !update;
    if (locked && hooks_.stanicetest(QStringLiteral("setzamek"), source_.cislo)) return false;
    // The destructor releases the source lock on each way out below, including failed commits and
    // a declined overwrite; it does nothing when no lock was taken.
    struct Unlock {
        FirmyeLogic* self;
        bool on;
        ~Unlock() {
            if (on) self->hooks_.stanicetest(QStringLiteral("resetzamek"), self->source_.cislo);
        }
    } unlock{this, locked};

    // An edit writes only the columns the form changed, and asks before overwriting one that
    // another workstation changed since the form was read.
    const bool edit = action_ == FirmyeAction::Edi;
    if (edit) {
        // Rereads the stored row so that `now` can be compared with `source_`, the values the form
        // started from.
        if (DbError e = f.refresh()) {
            messages().info(e.message);
            return false;
        }
    }
    const CompanyRow now = edit ? companyRowAt(f) : CompanyRow{};
    bool changedMeanwhile = false;
    // `mine` means the form changed the column, `theirs` that the stored value differs from what
    // the form had read. If the user changed `nazev` and another station changed `obdobi`, only
    // `nazev` is written and no question follows; if both changed `nazev`, the question comes. A
    // new row gets its columns written regardless.
    auto put = [&](const QString& column, const Value& v, bool mine, bool theirs) {
        if (edit && !mine) return;
        changedMeanwhile = changedMeanwhile || (edit && theirs);
        f.set(column, v);
    };
    put(QStringLiteral("cislo"), Value(Decimal(cislo)), cislo != source_.cislo,
        now.cislo != source_.cislo);
    put(QStringLiteral("nazev"), Value(nazev), nazev != source_.nazev, now.nazev != source_.nazev);
    // An edit with a locked type leaves the column alone, since the user could not have changed
    // it.
    if (isNew() || typeEnabled_) {
        const QString typuc = typeCodes_.value(typEntry, QStringLiteral("N"));
        put(QStringLiteral("typuc"), Value(typuc), typuc != source_.typuc,
            now.typuc != source_.typuc);
    }
    put(QStringLiteral("zalohovat"), Value(zalohovat), zalohovat != source_.zalohovat,
        now.zalohovat != source_.zalohovat);
    put(QStringLiteral("aktualizace"), Value(aktualizace), aktualizace != source_.aktualizace,
        now.aktualizace != source_.aktualizace);
    put(QStringLiteral("obdobi"), Value(Decimal(obdobi)), obdobi != source_.obdobi,
        now.obdobi != source_.obdobi);
    if (isNew() && !copy_ && appState().g_sqlverze) f.set(QStringLiteral("lblupdate"), true);
    if (changedMeanwhile &&
        messages().messageBox({kTextOverwriteQuestion, kTitleQuestion, MessageIcon::Question,
                               Buttons::YesNo, 2}) != Answer::Yes) {
        // Drops the values put into the row above; the fields keep the user's entries for another
        // try.
        f.revert();
        return false;
    }
    const CommitResult r = commitAskingOverwrite(f);
    if (!r.ok()) {
        // An error without text ends the save silently.
        if (!r.error.message.isEmpty()) messages().info(r.error.message);
        return false;
    }
    rowId_ = f.recno();
    if (edit) source_ = companyRowAt(f);  // what a further save compares with
    if (isNew()) {
        if (caption) caption(kTextCekejteDefinuji);
        buildLocal(update);
        if (caption) caption({});
    }
    appState().g_feditulozit = true;
    return true;
}

// Works in one of four ways: in SQL mode the server database is copied by a hook and only the
// other files by hand; data already found in the folder are updated in place; a copy takes over
// the source folder's files; a new company gets the templates and freshly created tables.
bool FirmyeLogic::buildLocal(bool update) {
    const QString folder = CompanyRegister::companyFolder(cislo);
    QDir().mkpath(folder);
    const QDir target(folder);
    const QDir sourceDir(CompanyRegister::companyFolder(source_.cislo));
    const bool localCopy = appState().g_oapplocalsession.has_value();

    if (appState().g_sqlverze) {
        if (copy_) {
            hooks_.sqlNastaveni(
                QStringLiteral("COPY_DATABASE_AGENDA%1_TO_AGENDA%2").arg(source_.cislo).arg(cislo));
            // Only files directly in the source folder are copied, not its subfolders; database
            // files are left out because the hook above handles the database.
            for (const QString& name : sourceDir.entryList(QDir::Files)) {
                if (isDatabaseFile(name)) continue;
                copyOver(sourceDir.filePath(name), target.filePath(name));
            }
            if (localCopy) writeMarker(folder, kMarkerLocalCopy, QByteArray::number(source_.cislo));
        } else {
            writeMarker(folder, kMarkerPuvykazy2018);
        }
        return true;
    }
    if (update) return hooks_.aktudata(folder + QLatin1Char('/'), nazev);
    bool ok = true;
    if (copy_) {
        for (const QString& name : sourceDir.entryList(QDir::Files)) {
            // The side files belong to the source's open database. VACUUM INTO reads committed
            // content through SQLite, including what still sits in the WAL, so the copy needs none
            // of them.
            const QString lower = name.toLower();
            if (lower.endsWith(QLatin1String("-wal")) || lower.endsWith(QLatin1String("-shm")) ||
                lower.endsWith(QLatin1String("-journal")))
                continue;
            const bool copied = lower.endsWith(QLatin1String(".db"))
                                    ? copyDatabase(sourceDir.filePath(name), target.filePath(name))
                                    : copyOver(sourceDir.filePath(name), target.filePath(name));
            ok = ok && copied;
        }
        if (localCopy) writeMarker(folder, kMarkerLocalCopy, QByteArray::number(source_.cislo));
    } else {
        const QDir init(QDir(appState().dataDir()).filePath(QStringLiteral("Init")));
        // The copy stands before `&& ok`, so it runs for each template even after one has failed.
        for (const QString& name : init.entryList(QDir::Files))
            ok = copyOver(init.filePath(name), target.filePath(name)) && ok;
        // The company's tables come from the declared schema.
        if (DbError e = createCompany(QString::number(cislo))) {
            messages().info(e.message);
            ok = false;
        }
        // Comes after createCompany(), once the tables have been created, and only for
        // double-entry companies.
        if (typeCodes_.value(typEntry) == QLatin1String("P")) hooks_.initVykazy(cislo);
    }
    if (!ok)
        messages().info(
            QStringLiteral("Data firmy číslo %1 se nepodařilo připravit celá.").arg(cislo));
    return ok;
}

// The record number of `source_` is 0 when open() found no source row; the cursor then stays where
// the revert left it.
void FirmyeLogic::zpet() {
    Cursor& f = row();
    f.revert();
    if (source_.id != 0) f.goTo(source_.id);
}

// Two kinds of deletion: a duplicate entry loses just its register row, a whole company also its
// folder and, in SQL mode, its database. For the latter, refusals and both confirmations come
// before the lock, so saying no changes nothing.
bool vymazatFirmu(CompanyRegister& reg, qint64 id, CompanySwitchHooks& hooks) {
    if (DbError e = reg.open()) {
        messages().info(e.message);
        return false;
    }
    Cursor& f = reg.cursor();
    if (!f.goTo(id)) return false;
    const CompanyRow row = companyRowAt(f);
    const std::vector<CompanyRow> all = reg.companies();
    const auto same = std::count_if(all.begin(), all.end(),
                                    [&](const CompanyRow& r) { return r.cislo == row.cislo; });
    // companies() walked this same cursor, so the row is selected again before anything is
    // removed.
    f.goTo(id);
    // With two rows for number 5, for example, this removes the chosen row and keeps the data,
    // which the other row still refers to.
    if (same > 1 && messages().ask(kTextDuplicitniZadani, QStringLiteral("Upozornění"))) {
        f.remove();
        const CommitResult r = commitAskingOverwrite(f);
        if (!r.ok() && !r.error.message.isEmpty()) messages().info(r.error.message);
        appState().g_selactivate = true;
        return r.ok();
    }
    // Number 1 and the last remaining row can never be deleted past this point.
    if (row.cislo == 1 || all.size() <= 1) {
        messages().info(kTextAgendu1, kTitleRuseni);
        return false;
    }
    if (row.cislo == CompanyRegister::currentNumber()) {
        messages().info(kTextAktualniAgendu, kTitleRuseni);
        return false;
    }
    if (!hooks.spravaAgend(row.cislo)) {
        messages().info(kTextBezPrava.arg(row.cislo));
        return false;
    }
    const QString label =
        QString::number(row.cislo) + QStringLiteral(" \"") + row.nazev.trimmed() + u'"';
    if (messages().messageBox(
            {QStringLiteral("Vymazat firmu číslo ") + label + QStringLiteral(" ?"), kTitleQuestion,
             MessageIcon::Question, Buttons::YesNo, 2}) != Answer::Yes)
        return false;
    const QString warning = QStringLiteral("Budou nevratně vymazána všechna data firmy číslo ") +
                            label +
                            QStringLiteral(
                                ".\nDoporučujeme před touto akcí provést "
                                "zálohu dat.\n\nVymazat s konečnou platností "
                                "firmu \"") +
                            row.nazev.trimmed() + QStringLiteral("\" ?");
    if (messages().messageBox({warning, QStringLiteral(" Upozornění !!!"), MessageIcon::Exclamation,
                               Buttons::YesNo, 2}) != Answer::Yes)
        return false;
    // Nobody else may work in the company while its data are removed.
    if (hooks.stanicetest(QStringLiteral("setzamek"), row.cislo)) return false;
    // The dialogs may have been open for a while, so the row is selected once more right before
    // the removal.
    f.goTo(id);
    f.remove();
    const CommitResult r = commitAskingOverwrite(f);
    // The files are still untouched here, so reverting the row and releasing the lock restores the
    // starting state.
    if (!r.ok()) {
        if (!r.error.message.isEmpty()) messages().info(r.error.message);
        f.revert();
        hooks.stanicetest(QStringLiteral("resetzamek"), row.cislo);
        return false;
    }
    QDir folder(CompanyRegister::companyFolder(row.cislo));
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
        folder.remove(name);
    // A folder that still contains subfolders is kept; only its own files are gone then.
    if (folder.exists() && folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty())
        folder.removeRecursively();
    // With an empty base path the name would be relative, and "Data/5" would be deleted under the
    // working directory.
    if (appState().g_oapplocalsession && !appState().g_localappdatapath.isEmpty())
        QDir(QDir(appState().g_localappdatapath).filePath(QStringLiteral("Data/%1").arg(row.cislo)))
            .removeRecursively();
    if (appState().g_sqlverze)
        hooks.sqlNastaveni(QStringLiteral("DROP_DATABASE_AGENDA%1").arg(row.cislo));
    // Released last, after the files and the database are dealt with, so the company stays locked
    // for the whole removal.
    hooks.stanicetest(QStringLiteral("resetzamek"), row.cislo);
    appState().g_selactivate = true;
    return true;
}

}  // namespace zelvar::admin
