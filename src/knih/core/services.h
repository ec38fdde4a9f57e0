// Injectable services of the process: message boxes, questions and notices, the clock, the
// environment (user, computer, session, folders) and the shell. Logic classes reach the
// outside world only through these, so tests see the exact Czech texts, answer questions and
// set the time. The process installs real implementations at start; tests install fakes.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>

namespace zelvar::knih {

// Window titles the program uses for its message boxes.
inline const QString kTitleWarning = QStringLiteral(" Upozornění");
inline const QString kTitleError = QStringLiteral(" Chyba");
inline const QString kTitleQuestion = QStringLiteral(" Dotaz");
inline const QString kTitleInfo = QStringLiteral(" Info");

enum class MessageIcon { None, Information, Exclamation, Critical, Question };

// Button sets and answers of a message box.
enum class Buttons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel, AbortRetryIgnore };
enum class Answer { Ok, Cancel, Yes, No, Retry, Abort, Ignore, Timeout };

struct MessageRequest {
    QString text;
    QString title;
    MessageIcon icon = MessageIcon::Information;
    Buttons buttons = Buttons::Ok;
    int defaultButton = 1;  // 1 = first button preselected, 2 = second ...
    int timeoutSeconds = 0; // 0 = waits for the user
};

// Kinds of the small notice window: with a time it holds at most that long (or until a key),
// without a time until a key or click; a non-waiting notice lets the program go on.
enum class NoticeWait { ForKey, Timed, NoWait };

class Messages {
public:
    virtual ~Messages() = default;
    virtual Answer messageBox(const MessageRequest& request) = 0;
    virtual void notice(const QString& text, NoticeWait wait, int seconds = 0) = 0;
    // Clears a non-waiting notice ("wait window clear").
    virtual void clearNotice() = 0;

    // Convenience forms.
    void info(const QString& text, const QString& title = kTitleWarning);
    void warning(const QString& text, const QString& title = kTitleWarning);
    void error(const QString& text, const QString& title = kTitleError);
    bool ask(const QString& text, const QString& title = kTitleQuestion, bool defaultNo = false);
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    QDate today() const { return now().date(); }
    // A pause between retries; fakes advance their time instead of sleeping.
    virtual void sleepMs(int ms) = 0;
};

// What the process knows of its surroundings. Names are informational only: nothing grants
// rights on them.
class Environment {
public:
    virtual ~Environment() = default;
    virtual QString variable(const QString& name) const = 0;  // USERNAME, CLIENTNAME, ...
    virtual QString userName() const { return variable(QStringLiteral("USERNAME")); }
    virtual QString computerName() const = 0;
    virtual QString clientName() const { return variable(QStringLiteral("CLIENTNAME")); }
    virtual QString sessionName() const { return variable(QStringLiteral("SESSIONNAME")); }
    // Per-user local application-data folder (LOCALAPPDATA on Windows, XDG data home here).
    virtual QString localAppData() const = 0;
    // The program folder: the shared folder holding Data, sestavy, ...
    virtual QString programDir() const = 0;
    // The running executable's full path.
    virtual QString executablePath() const = 0;
};

class Shell {
public:
    virtual ~Shell() = default;
    // Opens a file, program, web or mailto: link; the outcome is not examined by callers.
    virtual void open(const QString& target, const QString& parameters, const QString& folder,
                      bool asAdministrator) = 0;
    // Starts a program as a process of its own (launcher of the local copy).
    virtual bool startProcess(const QString& program, const QStringList& arguments,
                              const QString& folder) = 0;
    // Runs a program and waits for it; returns its exit code or -1 when it did not start.
    virtual int runProcess(const QString& program, const QStringList& arguments,
                           const QString& folder) = 0;
    // Runs a program with an argument list (never through a command interpreter), waits for
    // it and collects its standard output; returns its exit code or -1 when it did not start
    // or did not end normally.
    virtual int runProcessOutput(const QString& program, const QStringList& arguments,
                                 const QString& folder, QByteArray& output);
};

// The installed services. `services()` never returns null members after `installDefaults()`.
struct Services {
    std::shared_ptr<Messages> messages;
    std::shared_ptr<Clock> clock;
    std::shared_ptr<Environment> environment;
    std::shared_ptr<Shell> shell;
};

Services& services();
// Installs the headless defaults: system clock, process environment, QProcess/QDesktop-free
// shell, and messages written to stderr that answer every question with its default.
void installDefaultServices();

inline Messages& messages() { return *services().messages; }
inline Clock& clock() { return *services().clock; }
inline Environment& environment() { return *services().environment; }
inline Shell& shell() { return *services().shell; }

}  // namespace zelvar::knih
