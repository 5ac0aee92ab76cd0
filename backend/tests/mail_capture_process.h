#pragma once

#include <base/json.h>

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace zelmo::backend_tests {

// The local mail capture server run by a test: STARTTLS on port(), TLS from the start on tlsPort(),
// both with a throw-away certificate (certificateFile(), for the client's extra CA file), and AUTH
// required and checked against the password given. Without `tls` the port offers no STARTTLS and
// there is no TLS port; without a password no login is needed. With `stall` it never answers the
// message data.
class MailCaptureProcess {
public:
    struct Options {
        QByteArray password;
        bool stall = false;
        bool tls = true;
        // A certificate and key to serve instead of a throw-away pair (one a gateway already trusts).
        QString certificateFile = {};
        QString keyFile = {};
    };

    explicit MailCaptureProcess(const Options& options);
    ~MailCaptureProcess();
    MailCaptureProcess(const MailCaptureProcess&) = delete;
    MailCaptureProcess& operator=(const MailCaptureProcess&) = delete;

    bool running() const { return m_port != 0; }
    int port() const { return m_port; }
    int tlsPort() const { return m_tlsPort; }
    QString certificateFile() const { return m_certificateFile; }
    // The saved messages' records (.json beside each .eml), oldest first, and their raw texts.
    Json messages() const;
    QList<QByteArray> rawMessages() const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_certificateFile;
    int m_port = 0;
    int m_tlsPort = 0;
};

}  // namespace zelmo::backend_tests
