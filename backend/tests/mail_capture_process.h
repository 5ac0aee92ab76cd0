#pragma once

#include <base/json.h>

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace zelmo::backend_tests {

// The local mail capture server run by a test: STARTTLS on port(), TLS from the start on tlsPort(),
// both with a throw-away certificate (certificateFile(), for the client's extra CA file), and AUTH
// checked against the password given. With `stall` it never answers the message data.
class MailCaptureProcess {
public:
    struct Options {
        QByteArray password;
        bool stall = false;
    };

    explicit MailCaptureProcess(const Options& options);
    ~MailCaptureProcess();
    MailCaptureProcess(const MailCaptureProcess&) = delete;
    MailCaptureProcess& operator=(const MailCaptureProcess&) = delete;

    bool running() const { return m_port != 0; }
    int port() const { return m_port; }
    int tlsPort() const { return m_tlsPort; }
    QString certificateFile() const { return m_dir.filePath(QStringLiteral("cert.pem")); }
    // The saved messages' records (.json beside each .eml), oldest first, and their raw texts.
    Json messages() const;
    QList<QByteArray> rawMessages() const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
    int m_tlsPort = 0;
};

}  // namespace zelmo::backend_tests
