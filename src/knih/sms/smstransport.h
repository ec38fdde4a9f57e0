// The SMS gateway over HTTP (libcurl): one POST per call with the raw request target, HTTP/1.0,
// the program's user agent and referrer, a body of one zero byte, never from a cache. HTTPS
// addresses verify the server's certificate. A status other than 2xx is no answer.
#pragma once

#include "knih/sms/smsprotocol.h"

namespace zelvar::knih {

class CurlSmsTransport : public SmsTransport {
public:
    explicit CurlSmsTransport(QString baseAddress, int timeoutSeconds = 60)
        : base_(std::move(baseAddress)), timeout_(timeoutSeconds) {}
    std::optional<QByteArray> post(const QByteArray& target) override;

private:
    QString base_;
    int timeout_;
};

}  // namespace zelvar::knih
