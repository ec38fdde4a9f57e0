/*
 * Backs the process-wide services with defaults that work without a window: messages go to stderr,
 * and time, environment and child processes come from Qt. Callers go through services(), which
 * fills empty slots before returning the one shared Services object. The short message forms all
 * end in the virtual messageBox, so whichever implementation is installed receives them as
 * complete requests.
 */
#include "knih/core/services.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHostInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <cstdio>

namespace zelvar::knih {

void Messages::info(const QString& text, const QString& title) {
    messageBox({text, title, MessageIcon::Information, Buttons::Ok, 1, 0});
}

void Messages::warning(const QString& text, const QString& title) {
    messageBox({text, title, MessageIcon::Exclamation, Buttons::Ok, 1, 0});
}

void Messages::error(const QString& text, const QString& title) {
    messageBox({text, title, MessageIcon::Critical, Buttons::Ok, 1, 0});
}

bool Messages::ask(const QString& text, const QString& title, bool defaultNo) {
    // defaultNo preselects button 2, so the stderr implementation then returns No and ask gives
    // false. Every answer other than Yes, a Timeout included, also counts as false.
    return messageBox({text, title, MessageIcon::Question, Buttons::YesNo, defaultNo ? 2 : 1, 0}) ==
           Answer::Yes;
}

int Shell::runProcessOutput(const QString& program, const QStringList& arguments,
                            const QString& folder, QByteArray& output) {
    // Cleared before the start, so a program that fails to start leaves no bytes from an earlier
    // call.
    output.clear();
    QProcess p;
    if (!folder.isEmpty()) p.setWorkingDirectory(folder);
    // Keeps the child's stderr out of the collected output.
    p.setProcessChannelMode(QProcess::SeparateChannels);
    // A child that reads its input gets end of file at once; otherwise the unlimited wait below
    // could last forever.
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(program, arguments);
    if (!p.waitForStarted()) return -1;
    // -1 means no time limit: the calling thread blocks until the child ends.
    p.waitForFinished(-1);
    output = p.readAllStandardOutput();
    // After a crash exitCode() is not meaningful, so -1 is returned; output still holds whatever
    // was written before.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

namespace {

// Headless messages: written to stderr; a question takes its preselected answer.
class StderrMessages : public Messages {
public:
    Answer messageBox(const MessageRequest& r) override {
        std::fprintf(stderr, "[%s] %s\n", qUtf8Printable(r.title.trimmed()), qUtf8Printable(r.text));
        switch (r.buttons) {
            case Buttons::Ok: return Answer::Ok;
            case Buttons::OkCancel: return r.defaultButton == 2 ? Answer::Cancel : Answer::Ok;
            case Buttons::YesNo:
            case Buttons::YesNoCancel: return r.defaultButton == 2 ? Answer::No : Answer::Yes;
            // defaultButton is ignored for the retry sets: Cancel here and Abort below let a
            // caller that repeats on Retry come to an end.
            case Buttons::RetryCancel: return Answer::Cancel;
            case Buttons::AbortRetryIgnore: return Answer::Abort;
        }
        return Answer::Ok;
    }
    void notice(const QString& text, NoticeWait, int) override {
        std::fprintf(stderr, "%s\n", qUtf8Printable(text));
    }
    void clearNotice() override {}
};

class SystemClock : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    void sleepMs(int ms) override { QThread::msleep(static_cast<unsigned long>(ms)); }
};

class ProcessEnvironment : public Environment {
public:
    QString variable(const QString& name) const override {
        QString v = qEnvironmentVariable(name.toLocal8Bit().constData());
        // Unix systems usually set USER rather than USERNAME, so userName() gets its value through
        // this fallback.
        if (v.isEmpty() && name == QLatin1String("USERNAME")) v = qEnvironmentVariable("USER");
        return v;
    }
    QString computerName() const override { return QHostInfo::localHostName(); }
    QString localAppData() const override {
        QString v = qEnvironmentVariable("LOCALAPPDATA");
        if (!v.isEmpty()) return v;
        v = qEnvironmentVariable("XDG_DATA_HOME");
        if (!v.isEmpty()) return v;
        return QDir::home().filePath(QStringLiteral(".local/share"));
    }
    QString programDir() const override { return QDir::currentPath(); }
    QString executablePath() const override {
        // applicationFilePath() needs an application object; before one exists, the Linux link to
        // the running binary is resolved instead.
        if (QCoreApplication::instance()) return QCoreApplication::applicationFilePath();
        return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    }
};

class ProcessShell : public Shell {
public:
    void open(const QString& target, const QString& parameters, const QString& folder,
              bool) override {
        // xdg-open takes the file or link as one argument; nothing is passed through a shell.
        QStringList args{target};
        if (!parameters.isEmpty()) args << parameters;
        QProcess::startDetached(QStringLiteral("xdg-open"), args, folder);
    }
    bool startProcess(const QString& program, const QStringList& arguments,
                      const QString& folder) override {
        return QProcess::startDetached(program, arguments, folder);
    }
    int runProcess(const QString& program, const QStringList& arguments,
                   const QString& folder) override {
        QProcess p;
        if (!folder.isEmpty()) p.setWorkingDirectory(folder);
        // The child writes straight to this process's own stdout and stderr, so nothing is
        // collected here.
        p.setProcessChannelMode(QProcess::ForwardedChannels);
        p.start(program, arguments);
        if (!p.waitForStarted()) return -1;
        p.waitForFinished(-1);
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    }
};

// Kept apart from services() so that installDefaultServices() can reach the object without calling
// back into services().
Services& storage() {
    static Services s;
    return s;
}

}  // namespace

Services& services() {
    Services& s = storage();
    // Tested on each call, so a slot reset to null later is filled again on the next access.
    if (!s.messages || !s.clock || !s.environment || !s.shell) installDefaultServices();
    return s;
}

void installDefaultServices() {
    Services& s = storage();
    // Only empty slots are filled: an implementation installed earlier stays, and a repeated call
    // changes nothing.
    if (!s.messages) s.messages = std::make_shared<StderrMessages>();
    if (!s.clock) s.clock = std::make_shared<SystemClock>();
    if (!s.environment) s.environment = std::make_shared<ProcessEnvironment>();
    if (!s.shell) s.shell = std::make_shared<ProcessShell>();
}

}  // namespace zelvar::knih
