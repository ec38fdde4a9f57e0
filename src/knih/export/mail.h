// The hand-off of a file to the mail dispatcher `sendmail`. The mail area installs its
// dispatcher at start; until then (and in tests) nothing or a recording fake is installed.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace zelvar::knih {

struct MailAttachment {
    QString path;
    QString displayName;  // the name the recipient sees
};

struct MailMessage {
    bool show = true;  // the message opens in the mail window before it is sent
    QStringList recipients;
    QString subject;
    QString text;
    QList<MailAttachment> attachments;
};

class MailDispatcher {
public:
    virtual ~MailDispatcher() = default;
    virtual void sendmail(const MailMessage& message) = 0;
};

void setMailDispatcher(std::shared_ptr<MailDispatcher> dispatcher);
MailDispatcher* mailDispatcher();  // null until installed

}  // namespace zelvar::knih
