/*
 * Maps an engine error number to one message on screen and returns nothing, so the caller cannot
 * learn from it what was shown. No log is written and no retry is made here. An existing folder
 * stays silent, and a number without its own case gets a general text.
 */
#include "knih/errors/dekodudalosti.h"

#include "knih/core/services.h"
#include "knih/errors/failure.h"

namespace zelvar::knih {

// The parameter shares its name with the namespace errnum; the case labels still compile because a
// name before :: is looked up only among namespaces, types and templates.
void dekod_udalosti(int errnum, const QString& message, const QString& alias) {
    switch (errnum) {
        case errnum::kRecordLocked:
            messages().info(QStringLiteral("Věta je uzamčena jiným uživatelem"), kTitleWarning);
            return;
        case errnum::kRecordChanged:
            messages().notice(
                QStringLiteral("Záznam používá jiný uživatel - Počkejte na uvolnění záznamu"),
                NoticeWait::Timed, 3);
            return;
        case errnum::kDuplicateKey:
            messages().notice(
                QStringLiteral("Záznam s tímto číslem již existuje - opravte identifikaci záznamu"),
                NoticeWait::Timed, 2);
            return;
        case errnum::kFileInUse:
            messages().notice(QStringLiteral("Hlášení systému č.: ") + QString::number(errnum) +
                                  QLatin1Char(' ') + alias + QStringLiteral("   ") + message,
                              NoticeWait::Timed, 5);
            return;
        case errnum::kFolderExists:
            return;
        default: {
            QString text = QStringLiteral("Hlášení systému číslo ") + QString::number(errnum);
            if (!message.isEmpty()) text += QLatin1Char('"') + message + QLatin1Char('"');
            messages().notice(text, NoticeWait::Timed, 5);
        }
    }
}

}  // namespace zelvar::knih
