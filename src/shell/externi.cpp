/*
 * Runs plug-in programs from one fixed folder and opens windows on behalf of plug-ins. Module
 * errors come back as text, so the caller decides whether to show them through
 * reportExterniFailure, while ExterniCommandLine shows its own. The window entry points all end in
 * the window host's openWindow, with the arguments gathered into one list.
 */
#include "shell/externi.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include "knih/core/appstate.h"
#include "knih/core/services.h"
#include "shell/windowhost.h"

namespace zelvar::shell {

using knih::appState;

namespace {

void showFailure(const QString& lead, const QString& error) {
    knih::messages().messageBox(
        {lead + QLatin1Char('\n') + QLatin1Char('(') + error + QLatin1Char(')'),
         knih::kTitleWarning, knih::MessageIcon::Information, knih::Buttons::Ok, 1, 0});
}

// A module name is a file name of its own: no folder part, nothing that climbs out.
bool isPlainFileName(const QString& name) {
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) return false;
    // Separators are refused because QDir::filePath returns an absolute name unchanged, which
    // would leave the Externi folder.
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
           !name.contains(QLatin1Char(':')) && !name.contains(QChar(0));
}

}  // namespace

std::optional<QString> runExterniModule(const QString& name,
                                        const std::optional<QString>& argument) {
    // Trimmed first, so the checks, the path and the messages all work with the same name.
    const QString module = name.trimmed();
    if (module.isEmpty()) return QStringLiteral("modul není zadán");
    if (!isPlainFileName(module)) return QStringLiteral("neplatný název modulu %1").arg(module);
    const QString folder = QDir(appState().programDir).filePath(QStringLiteral("Externi"));
    const QFileInfo file(QDir(folder).filePath(module));
    if (!file.isFile()) return QStringLiteral("modul Externi/%1 neexistuje").arg(module);
    if (!file.isExecutable())
        return QStringLiteral("modul Externi/%1 není spustitelný program").arg(module);

    QStringList arguments;
    // An argument that is given but empty is still passed on; only an absent one leaves the list
    // empty.
    if (argument) arguments << *argument;
    const int code =
        knih::shell().runProcess(file.absoluteFilePath(), arguments, appState().programDir);
    // A negative code counts as a failed start, a positive one as the module's own exit code: 3
    // yields "skončil s kódem 3".
    if (code < 0) return QStringLiteral("modul %1 se nespustil").arg(module);
    if (code != 0) return QStringLiteral("modul %1 skončil s kódem %2").arg(module).arg(code);
    return std::nullopt;
}

void reportExterniFailure(const QString& error) {
    showFailure(QStringLiteral("Externí modul se nepodařilo spustit."), error);
}

void FormZExterni(const QString& window, const std::optional<QVariant>& p1,
                  const std::optional<QVariant>& p2, const std::optional<QVariant>& p3) {
    QVariantList arguments;
    // As many arguments as the caller passed, in order.
    for (const auto* p : {&p1, &p2, &p3}) {
        // Stops at the first argument left out, so positions never shift: with p1 and p3 but no
        // p2, only p1 is passed.
        if (!*p) break;
        arguments << **p;
    }
    windowHost().openWindow(window, arguments);
}

void ExterniCommandLine(const QString& command) {
    // Compiled once and reused; group 1 is the window name, group 2 the raw text after WITH, empty
    // when there is none.
    static const QRegularExpression form(
        QStringLiteral("^\\s*DO\\s+FORM\\s+([A-Za-z_][A-Za-z0-9_]*)\\s*(?:WITH\\s+(.*))?$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = form.match(command);
    if (!m.hasMatch()) {
        showFailure(QStringLiteral("Modul se nepodařilo spustit."),
                    QStringLiteral("neznámý příkaz: %1").arg(command.trimmed()));
        return;
    }
    QVariantList arguments;
    if (!m.captured(2).trimmed().isEmpty()) {
        for (QString a : m.captured(2).split(QLatin1Char(','))) {
            a = a.trimmed();
            // Strips one pair of matching quotes, so WITH 'A', 5 passes the texts A and 5. The
            // length check leaves a lone quote as it is, since it would otherwise count as both
            // opening and closing.
            if (a.size() >= 2 &&
                (a.startsWith(QLatin1Char('"')) || a.startsWith(QLatin1Char('\''))) &&
                a.endsWith(a.front()))
                a = a.mid(1, a.size() - 2);
            arguments << a;
        }
    }
    const OpenResult r = windowHost().openWindow(m.captured(1), arguments);
    if (!r.opened) showFailure(QStringLiteral("Modul se nepodařilo spustit."), r.error);
}

QVariant SeznamParam(const QVariant& mode, const QVariant& gridDefinition) {
    // The host's value is returned as it is, without looking at whether the window opened.
    return windowHost().openWindow(QStringLiteral("SeznamParam"), {mode, gridDefinition}).value;
}

}  // namespace zelvar::shell
