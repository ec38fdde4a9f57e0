// Test doubles for the injectable services: messages that record every box and notice and
// answer questions from a script, a clock that tests set and that advances instead of
// sleeping, an environment of fixed names and folders, a shell that records what it opened.
// `ScopedFakes` installs all of them for one test and puts the previous services back.
#pragma once

#include <QDir>
#include <QTemporaryDir>
#include <deque>
#include <memory>
#include <vector>

#include "knih/core/appstate.h"
#include "knih/core/services.h"

namespace zelvar::testing {

using namespace zelvar::knih;

struct RecordedBox {
    MessageRequest request;
    Answer answer;
};

struct RecordedNotice {
    QString text;
    NoticeWait wait;
    int seconds;
};

class FakeMessages : public Messages {
public:
    // Answers handed out in order; when none is left the box's preselected answer is given.
    std::deque<Answer> answers;
    std::vector<RecordedBox> boxes;
    std::vector<RecordedNotice> notices;
    int clears = 0;

    Answer messageBox(const MessageRequest& request) override;
    void notice(const QString& text, NoticeWait wait, int seconds) override {
        notices.push_back({text, wait, seconds});
    }
    void clearNotice() override { ++clears; }

    // Texts of all boxes, for compact assertions.
    QStringList texts() const;
    QStringList noticeTexts() const;
};

class FakeClock : public Clock {
public:
    QDateTime current = QDateTime(QDate(2024, 1, 15), QTime(10, 0, 0));
    std::vector<int> sleeps;
    QDateTime now() const override { return current; }
    void sleepMs(int ms) override {
        sleeps.push_back(ms);
        current = current.addMSecs(ms);
    }
};

class FakeEnvironment : public Environment {
public:
    QMap<QString, QString> vars{{QStringLiteral("USERNAME"), QStringLiteral("novak")}};
    QString computer = QStringLiteral("PC01");
    QString localData;
    QString program;
    QString executable;
    QString variable(const QString& name) const override { return vars.value(name); }
    QString computerName() const override { return computer; }
    QString localAppData() const override { return localData; }
    QString programDir() const override { return program; }
    QString executablePath() const override { return executable; }
};

class FakeShell : public Shell {
public:
    struct Call {
        QString kind;  // "open", "start", "run"
        QString target;
        QStringList arguments;
        QString folder;
        bool admin = false;
    };
    std::vector<Call> calls;
    int runResult = 0;
    void open(const QString& target, const QString& parameters, const QString& folder,
              bool admin) override {
        calls.push_back({QStringLiteral("open"), target, QStringList{parameters}, folder, admin});
    }
    bool startProcess(const QString& program, const QStringList& arguments,
                      const QString& folder) override {
        calls.push_back({QStringLiteral("start"), program, arguments, folder, false});
        return true;
    }
    int runProcess(const QString& program, const QStringList& arguments,
                   const QString& folder) override {
        calls.push_back({QStringLiteral("run"), program, arguments, folder, false});
        return runResult;
    }
};

// Installs fresh fakes and a fresh AppState whose program folder is a temporary directory
// with an empty Data folder; restores the previous services when it goes.
class ScopedFakes {
public:
    ScopedFakes();
    ~ScopedFakes();
    ScopedFakes(const ScopedFakes&) = delete;
    ScopedFakes& operator=(const ScopedFakes&) = delete;

    std::shared_ptr<FakeMessages> messages = std::make_shared<FakeMessages>();
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::shared_ptr<FakeEnvironment> environment = std::make_shared<FakeEnvironment>();
    std::shared_ptr<FakeShell> shell = std::make_shared<FakeShell>();

    QString programDir() const { return dir_.path(); }
    QString path(const QString& relative) const { return QDir(dir_.path()).filePath(relative); }
    // Writes a file (creating folders) under the program folder.
    void writeFile(const QString& relative, const QByteArray& content) const;

private:
    QTemporaryDir dir_;
    Services saved_;
};

}  // namespace zelvar::testing
