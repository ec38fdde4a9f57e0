/*
 * Saves a pugixml document to a file picked in a dialog, and writes the generated lines of a
 * filling together with an emptied copy of its document. The dialog and the folder memory come
 * from one hook set shared by the process, so chooseFile must be installed before saveXmlDocument
 * can write. Both functions return an empty text on a failed save, otherwise the absolute path or
 * the generated lines.
 */
#include "knih/xml/xmlsave.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "knih/core/appstate.h"

namespace zelvar::knih {

XmlSaveHooks& xmlSaveHooks() {
    static XmlSaveHooks hooks;
    return hooks;
}

QString reduceXmlFileName(const QString& proposed) {
    static const QString czech = QStringLiteral("áčďéěíňóřšťúůýžÁČĎÉĚÍŇÓŘŠŤÚŮÝŽ");
    QString out;
    // Characters outside the allowed set are dropped, not replaced: "Faktura č. 5/2024" becomes
    // "Faktura č. 52024".
    for (QChar c : proposed) {
        const ushort u = c.unicode();
        const bool ascii =
            (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
        if (ascii || c == QLatin1Char(' ') || c == QLatin1Char('.') || c == QLatin1Char('_') ||
            c == QLatin1Char('-') || czech.contains(c))
            out.append(c);
    }
    return out;
}

QString saveXmlDocument(const pugi::xml_document& doc, const QString& window,
                        const QString& proposed) {
    XmlSaveHooks& h = xmlSaveHooks();
    if (!h.chooseFile) return {};
    const QString key = window.toLower() + QStringLiteral("XmlExport");
    QString folder = h.rememberedFolder ? h.rememberedFolder(key) : QString();
    // A remembered folder that no longer exists is cleared, so the dialog does not start from a
    // dead path.
    if (!folder.isEmpty() && !QFileInfo(folder).isDir()) folder.clear();
    const QString chosen = h.chooseFile(
        kTextXmlSavePrompt, reduceXmlFileName(proposed) + QStringLiteral(".xml"), folder);
    if (chosen.isEmpty()) return {};
    // Remembered before the write, so the choice is kept even when save_file fails.
    if (h.rememberFolder) h.rememberFolder(key, QFileInfo(chosen).absolutePath());
    if (!doc.save_file(QFileInfo(chosen).absoluteFilePath().toUtf8().constData(), "\t",
                       pugi::format_default, pugi::encoding_utf8))
        return {};
    return QFileInfo(chosen).absoluteFilePath();
}

namespace {

// A text as a C++ string literal of the generated lines.
QString literal(const QString& text) {
    QString out = text;
    // Backslashes must be doubled first. In the other order the backslash put before a quote would
    // itself be doubled, and the quote would end the literal early.
    out.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('"'), QLatin1String("\\\""));
    return QLatin1Char('"') + out + QLatin1Char('"');
}

}  // namespace

QString writeXmlSkeleton(const QString& templatePath, const QStringList& paths,
                         const QString& target, const pugi::xml_document& emptied) {
    QStringList lines;
    lines << QStringLiteral("x.load(%1);").arg(literal(templatePath));
    lines << QStringLiteral("messages().notice(%1, NoticeWait::NoWait);")
                 .arg(literal(kTextSkeletonReportWait));
    for (const QString& p : paths) lines << QStringLiteral("x.setvalue(%1);").arg(literal(p));
    lines << QStringLiteral("messages().clearNotice();");
    lines << QStringLiteral("x.save(%1);").arg(literal(target));
    const QString text = lines.join(QLatin1Char('\n')) + QLatin1Char('\n');

    QDir folder(QDir(appState().programDir).filePath(kSkeletonFolder));
    if (!folder.exists() && !folder.mkpath(QStringLiteral("."))) return {};
    // Cuts only the last suffix: "a.b.xml" gives the stem "a.b".
    const QString stem = QFileInfo(templatePath).completeBaseName();
    QFile out(folder.filePath(stem + QStringLiteral(".txt")));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) return {};
    out.write(text.toUtf8());
    out.close();
    // The text file is already written here, so an empty return can leave it without its XML
    // partner.
    if (!emptied.save_file(
            folder.filePath(stem + QStringLiteral("_empty.xml")).toUtf8().constData(), "\t",
            pugi::format_default, pugi::encoding_utf8))
        return {};
    return text;
}

}  // namespace zelvar::knih
