// Saving a filled XML document the way both wrappers do: the proposed name reduced to safe
// characters, a save dialog with the prompt "Název souboru:" starting in the folder remembered
// for the host window on this workstation (settings file `<window>XmlExport`, `p_exportpath`).
// The dialog and the remembered folder are hooks installed by the layers that own windows and
// settings; without a dialog a save writes nothing and returns an empty text, as a cancel does.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <pugixml.hpp>

namespace zelvar::knih {

inline const QString kTextXmlSavePrompt = QStringLiteral("Název souboru:");

struct XmlSaveHooks {
    // The remembered folder of `window` (empty when none).
    std::function<QString(const QString& window)> rememberedFolder;
    // Keeps `folder` for `window`.
    std::function<void(const QString& window, const QString& folder)> rememberFolder;
    // The save dialog: the chosen full path, or empty when the user cancelled.
    std::function<QString(const QString& prompt, const QString& fileName, const QString& folder)>
        chooseFile;
    // Puts a text on the clipboard (the skeleton of the wrapper by path).
    std::function<void(const QString& text)> setClipboardText;
};
XmlSaveHooks& xmlSaveHooks();

// Keeps only " ._-", digits and letters (the Czech ones in both cases).
QString reduceXmlFileName(const QString& proposed);

// Offers the dialog for `proposed` + ".xml" and saves `doc` to the chosen file (UTF-8); the
// chosen path, or empty when cancelled or when the file could not be written.
QString saveXmlDocument(const pugi::xml_document& doc, const QString& window,
                        const QString& proposed);

inline const QString kTextSkeletonWait = QStringLiteral("Generuji seznam příkazových řádků ...");
inline const QString kTextSkeletonReportWait = QStringLiteral("Připravuji sestavu...");
inline const QString kSkeletonFolder = QStringLiteral("XML prg generátor");

// The skeleton of a filling for the writers of new filings: the lines that load `templatePath`,
// show the waiting note, set each of `paths` without a value, clear the note and save under
// `target`. Writes them as <stem>.txt and `emptied` as <stem>_empty.xml into the folder
// "XML prg generátor" of the program folder; the text, or empty when it could not be written.
QString writeXmlSkeleton(const QString& templatePath, const QStringList& paths,
                         const QString& target, const pugi::xml_document& emptied);

}  // namespace zelvar::knih
