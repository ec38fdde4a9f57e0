// The Qt form of the message service: message boxes with the program's titles, icons, buttons
// and preselected button (closed with Answer::Timeout when their time runs out), and notices in
// a small frameless window: a timed notice holds the program at most its seconds or until a
// key or click, a waiting one until a key or click, a non-waiting one stays until the next
// notice, a key or a click while the program goes on.
#pragma once

#include <QPointer>
#include <QWidget>

#include "knih/core/services.h"

class QEventLoop;
class QLabel;

namespace zelvar::knih {

class NoticeWindow : public QWidget {
    Q_OBJECT

public:
    NoticeWindow();
    void setText(const QString& text);
    QString text() const;

private:
    QLabel* label_;
};

class WidgetMessages : public QObject, public Messages {
    Q_OBJECT

public:
    WidgetMessages();
    ~WidgetMessages() override;

    Answer messageBox(const MessageRequest& request) override;
    void notice(const QString& text, NoticeWait wait, int seconds = 0) override;
    void clearNotice() override;

    // The notice on screen, or null.
    NoticeWindow* noticeWindow() const;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void showNotice(const QString& text);
    void hold(int ms);  // ms <= 0: until a key or click

    QPointer<NoticeWindow> window_;
    QEventLoop* loop_ = nullptr;
    bool filtering_ = false;
};

// Installs the widget services: Qt message boxes and notices, and the opening of parameter
// windows through the window registry for the settings stores. main.cpp calls it once the
// QApplication exists.
void installWidgetServices();

}  // namespace zelvar::knih
