/*
 * Creates a short-lived self-signed certificate with the openssl command line tool and builds
 * matching TLS configurations for a local server and its clients. Any failed step of generation
 * yields an empty optional.
 */
#include "telephony_sim/test_certificate.h"

#include <QFile>
#include <QProcess>

namespace zelmo::telsim {

std::optional<TestCertificate> TestCertificate::generate() {
    // The folder and the key file in it are deleted on return, so both files are read into memory
    // first.
    QTemporaryDir folder;
    if (!folder.isValid()) {
        return std::nullopt;
    }
    const QString keyPath = folder.filePath(QStringLiteral("key.pem"));
    const QString certificatePath = folder.filePath(QStringLiteral("certificate.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                   QStringLiteral("-nodes"), QStringLiteral("-keyout"), keyPath, QStringLiteral("-out"), certificatePath,
                   QStringLiteral("-days"), QStringLiteral("1"), QStringLiteral("-subj"), QStringLiteral("/CN=localhost"),
                   QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost")});
    // Blocks the caller for up to 30 seconds. The wait also returns false when openssl cannot be
    // started.
    if (!openssl.waitForFinished(30000) || openssl.exitStatus() != QProcess::NormalExit || openssl.exitCode() != 0) {
        return std::nullopt;
    }
    QFile keyFile(keyPath);
    QFile certificateFile(certificatePath);
    if (!keyFile.open(QIODevice::ReadOnly) || !certificateFile.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    TestCertificate result;
    result.m_key = QSslKey(keyFile.readAll(), QSsl::Rsa);
    result.m_certificate = QSslCertificate(certificateFile.readAll());
    // Qt reports unreadable PEM data as a null object, not as an error.
    if (result.m_key.isNull() || result.m_certificate.isNull()) {
        return std::nullopt;
    }
    return result;
}

QSslConfiguration TestCertificate::serverConfiguration() const {
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    configuration.setLocalCertificate(m_certificate);
    configuration.setPrivateKey(m_key);
    configuration.setPeerVerifyMode(QSslSocket::VerifyNone);  // clients present no certificate
    return configuration;
}

QSslConfiguration TestCertificate::trustingClientConfiguration() const {
    QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
    // Replaces the default authorities, so this client accepts only a chain ending in this
    // certificate, which is its own issuer.
    configuration.setCaCertificates({m_certificate});
    return configuration;
}

}  // namespace zelmo::telsim
