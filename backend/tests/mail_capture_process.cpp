/*
 * Runs the Python mail capture server as a child process and reads back what it saved. The two
 * sides meet in one temporary folder: the constructor passes file paths as arguments, the server
 * writes its ports there, and the message readers list its mail folder anew on each call. Ports
 * stay 0 when the server does not come up in time.
 */
#include "mail_capture_process.h"

#include <testing/event_loop.h>

#include <QDir>
#include <QFile>

#include <csignal>

#include <sys/prctl.h>

namespace zelmo::backend_tests {
namespace {

// Gives 0 for a file that cannot be opened or holds no number, which running() takes as not
// started.
int portIn(const QString& file) {
    QFile source(file);
    return source.open(QIODevice::ReadOnly) ? source.readAll().trimmed().toInt() : 0;
}

QByteArray contents(const QString& file) {
    QFile source(file);
    return source.open(QIODevice::ReadOnly) ? source.readAll() : QByteArray();
}

}  // namespace

// The default path needs m_dir, which is declared before m_certificateFile and so exists by now.
MailCaptureProcess::MailCaptureProcess(const Options& options)
    : m_certificateFile(options.certificateFile.isEmpty() ? m_dir.filePath(QStringLiteral("cert.pem")) : options.certificateFile) {
    const QString keyFile = options.keyFile.isEmpty() ? m_dir.filePath(QStringLiteral("key.pem")) : options.keyFile;
    QStringList arguments{QStringLiteral(ZELMO_MAIL_CAPTURE), QStringLiteral("--port-file"), m_dir.filePath(QStringLiteral("port")),
                          QStringLiteral("--dir"), m_dir.filePath(QStringLiteral("mail"))};
    if (options.tls) {
        arguments << QStringLiteral("--tls-port-file") << m_dir.filePath(QStringLiteral("tls-port")) << QStringLiteral("--tls-cert")
                  << m_certificateFile << QStringLiteral("--tls-key") << keyFile;
    }
    if (!options.password.isEmpty()) {
        const QString passwordFile = m_dir.filePath(QStringLiteral("password"));
        QFile password(passwordFile);
        password.open(QIODevice::WriteOnly);
        // Access is narrowed to the owner before the password is written, not after.
        password.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        password.write(options.password);
        password.close();
        arguments << QStringLiteral("--password-file") << passwordFile;
    }
    if (options.stall) {
        arguments << QStringLiteral("--stall");
    }
    // A test that dies takes its capture server with it.
    m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    m_process.start(QStringLiteral("/usr/bin/python3"), arguments);
    const QString portFile = m_dir.filePath(QStringLiteral("port"));
    // Waits up to 15 s while events keep being handled. On a timeout nothing is thrown; callers
    // have to look at running().
    if (zelmo::testing::pumpUntil([&] { return QFile::exists(portFile); }, 15000)) {
        m_port = portIn(portFile);
        m_tlsPort = portIn(m_dir.filePath(QStringLiteral("tls-port")));
    }
}

MailCaptureProcess::~MailCaptureProcess() {
    m_process.terminate();
    // The process is given 5 s to end by itself, then killed. This happens before the members go,
    // so it is stopped before m_dir removes the folder.
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(1000);
    }
}

Json MailCaptureProcess::messages() const {
    const QDir dir(m_dir.filePath(QStringLiteral("mail")));
    Json list = Json::array();
    for (const QString& name : dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)) {
        const QByteArray text = contents(dir.filePath(name));
        // With exceptions off, text that is no valid JSON becomes a discarded value in the list
        // instead of a throw.
        list.push_back(Json::parse(text.begin(), text.end(), nullptr, false));
    }
    return list;
}

QList<QByteArray> MailCaptureProcess::rawMessages() const {
    const QDir dir(m_dir.filePath(QStringLiteral("mail")));
    QList<QByteArray> list;
    for (const QString& name : dir.entryList({QStringLiteral("*.eml")}, QDir::Files, QDir::Name)) {
        list.append(contents(dir.filePath(name)));
    }
    return list;
}

}  // namespace zelmo::backend_tests
