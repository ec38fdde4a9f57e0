/*
 * Holds the one shared state object, built on first use, and derives the data folders from it.
 */
#include "knih/core/appstate.h"

#include <QDir>

namespace zelvar::knih {

namespace {
AppState& storage() {
    static AppState state;
    return state;
}
}  // namespace

AppState& appState() { return storage(); }

// Assigns into the same object, so references from appState() stay valid.
void resetAppState() { storage() = AppState(); }

QString AppState::dataDir() const { return QDir(programDir).filePath(QStringLiteral("Data")); }

QString AppState::companyDir() const { return QDir(dataDir()).filePath(gs_firma); }

// Text order works because the month is zero-padded: "2021/10" is not less than "2021/09", but
// would be less than "2021/9".
bool versionAtLeast(const QString& running, const QString& v) { return running >= v; }

}  // namespace zelvar::knih
