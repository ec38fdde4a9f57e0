/*
 * Derives the version and build date from two label constants, publishes them in the application
 * state and compares them with the marker file on disk. Both sides of that comparison pass through
 * the same ten-character key, so plain text order decides which build is newer. The program folder
 * must be set in the state before the marker is looked for.
 */
#include "shell/titleglobals.h"

#include <QDate>
#include <QDir>
#include <QFile>

#include "knih/core/appstate.h"
#include "knih/settings/variables.h"

namespace zelvar::shell {

QString titleCisverze() { return QString(kLblVerze).remove(QStringLiteral("Verze")).trimmed(); }

QString titleDatumverze() {
    const QString prefix = QStringLiteral("ze dne ");
    const int at = kLblDatum.indexOf(prefix);
    // For "ze dne 17.04." the prefix is found at 0 and is 7 characters long, which leaves
    // "17.04."; a label without the prefix is used whole.
    return at < 0 ? kLblDatum.trimmed() : kLblDatum.mid(at + prefix.size()).trimmed();
}

void applyTitleGlobals() {
    knih::AppState& s = knih::appState();
    const QString verze = titleCisverze();
    s.g_cisverze = verze;
    s.g_doverze = verze;
    // Day and month of the date label, year of the version: 17.04.2024.
    s.g_datumverze =
        QDate::fromString(kLblDatum.right(6) + verze.left(verze.indexOf(QLatin1Char('/'))),
                          QStringLiteral("dd.MM.yyyy"));

    const QDir initSys(QDir(s.dataDir()).filePath(QStringLiteral("InitSys")));
    // Only files count, not folders, and one match is enough. When there is none, the SQL globals
    // keep the values they had.
    const QStringList sql = initSys.entryList(
        {QStringLiteral("Zelvar_SQL"), QStringLiteral("Zelvar_SQL.*")}, QDir::Files);
    if (!sql.isEmpty()) {
        s.g_sqlverze = true;
        s.g_sqlmindate = QDate(1900, 1, 1);
    }
}

QString updateKey(const QString& text) {
    // yyyy/mm dd.MM.
    // 0123456789012
    const QString t = text.trimmed();
    // Thirteen characters reach the last digit of the build month, so a text without the final dot
    // still passes.
    if (t.size() < 13) return {};
    // The build month goes before the day so that keys sort by date.
    return t.mid(0, 4) + t.mid(5, 2) + t.mid(11, 2) + t.mid(8, 2);
}

bool updateKeyIsDate(const QString& key) {
    if (key.size() != 10) return false;
    bool okYear = false, okMonth = false, okDay = false;
    const int year = key.mid(0, 4).toInt(&okYear);
    // Characters 5-6, the version month, are skipped here: "2024010417" is checked as 17 April
    // 2024.
    const int month = key.mid(6, 2).toInt(&okMonth);
    const int day = key.mid(8, 2).toInt(&okDay);
    return okYear && okMonth && okDay && QDate(year, month, day).isValid();
}

bool newerBuildOnDisk(const QString& lblUpdateText, const QString& cisverze,
                      const QString& datumverze) {
    const QString onDisk = updateKey(lblUpdateText);
    const QString running = updateKey(cisverze + QLatin1Char(' ') + datumverze);
    // The version month outranks the build date: "2024/02 01.03." gives 2024020301, which is newer
    // than 2024010417. Equal keys are not newer, and a malformed text on either side gives false.
    return updateKeyIsDate(onDisk) && updateKeyIsDate(running) && running < onDisk;
}

bool newerBuildInstalled() {
    QFile marker(QDir(knih::appState().programDir).filePath(QStringLiteral("LblUpdate")));
    if (!marker.open(QIODevice::ReadOnly)) return false;
    // The form takes 14 characters, so 64 bytes are plenty; updateKey ignores whatever follows it.
    return newerBuildOnDisk(QString::fromUtf8(marker.read(64)), titleCisverze(), titleDatumverze());
}

QStringList newerBuildMessage() {
    return {QStringLiteral("Při instalaci nové verze systém neumožnil aktualizaci včech částí "
                           "aplikace Zelvar."),
            QStringLiteral("Program provede automatické zrušení těchto souborů."),
            QStringLiteral("Spusťte prosím ještě jednou instalační soubor a v nabídce zvolte "
                           "\"Opravit\".")};
}

namespace {

QString textVariable(const QString& path, const QString& name) {
    knih::VariableSet vars;
    vars.read(path);
    const knih::Variable* v = vars.find(name);
    // A missing variable and an array both give empty text; std::get below needs the array ruled
    // out first.
    if (!v || knih::isArray(*v)) return {};
    return knih::textOf(std::get<knih::Value>(*v));
}

}  // namespace

TitleInformation titleInformation() {
    const QDir data(knih::appState().dataDir());
    const QStringList partners =
        data.entryList({QStringLiteral("partner_*")}, QDir::Files, QDir::Name);
    // A partner file wins by being there: even if its text comes out empty, the program's own file
    // is not consulted.
    if (!partners.isEmpty())
        return {textVariable(data.filePath(partners.first()), QStringLiteral("p_text")), false};
    const QString own = data.filePath(QStringLiteral("qvtitulni.mem"));
    if (QFile::exists(own)) return {textVariable(own, QStringLiteral("gf_text")), true};
    return {};
}

}  // namespace zelvar::shell
