/*
 * Answers each message box from the scripted queue, or from the request's buttons once the queue
 * is empty, and records request and answer together. The scoped installer swaps the global
 * services for the fakes, then points environment and application state at one temporary folder.
 * Its destructor puts the saved services back and resets the state again.
 */
#include "fakes.h"

#include <QFile>
#include <QFileInfo>

namespace zelvar::testing {

Answer FakeMessages::messageBox(const MessageRequest& request) {
    Answer a = Answer::Ok;
    if (!answers.empty()) {
        a = answers.front();
        answers.pop_front();
    } else {
        switch (request.buttons) {
            case Buttons::Ok: a = Answer::Ok; break;
            // With the queue empty, OkCancel with defaultButton 2 yields Cancel, and any other
            // value yields Ok.
            case Buttons::OkCancel: a = request.defaultButton == 2 ? Answer::Cancel : Answer::Ok; break;
            case Buttons::YesNo:
            case Buttons::YesNoCancel: a = request.defaultButton == 2 ? Answer::No : Answer::Yes; break;
            case Buttons::RetryCancel: a = Answer::Retry; break;
            case Buttons::AbortRetryIgnore: a = Answer::Abort; break;
        }
    }
    boxes.push_back({request, a});
    return a;
}

QStringList FakeMessages::texts() const {
    QStringList out;
    for (const auto& b : boxes) out << b.request.text;
    return out;
}

QStringList FakeMessages::noticeTexts() const {
    QStringList out;
    for (const auto& n : notices) out << n.text;
    return out;
}

ScopedFakes::ScopedFakes() {
    // The copy must precede the assignments below, because they overwrite the global object in
    // place.
    saved_ = services();
    Services& s = services();
    s.messages = messages;
    s.clock = clock;
    s.environment = environment;
    s.shell = shell;
    // Resetting comes before programDir is set, so the fresh state keeps the temporary folder.
    resetAppState();
    QDir(dir_.path()).mkpath(QStringLiteral("Data"));
    QDir(dir_.path()).mkpath(QStringLiteral("local"));
    environment->program = dir_.path();
    environment->localData = QDir(dir_.path()).filePath(QStringLiteral("local"));
    environment->executable = QDir(dir_.path()).filePath(QStringLiteral("zelvar"));
    appState().programDir = dir_.path();
}

ScopedFakes::~ScopedFakes() {
    services() = saved_;
    resetAppState();
}

void ScopedFakes::writeFile(const QString& relative, const QByteArray& content) const {
    const QString full = path(relative);
    // QFile does not create missing parent folders, so they are made first.
    QDir().mkpath(QFileInfo(full).absolutePath());
    QFile f(full);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(content);
}

}  // namespace zelvar::testing
