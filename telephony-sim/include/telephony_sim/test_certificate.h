#pragma once

#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTemporaryDir>

#include <optional>

namespace zelmo::telsim {

// A throw-away self-signed certificate for 127.0.0.1 and localhost, made with the openssl tool in a
// temporary folder. The stand-in serves with it; only a test's own client configuration trusts it.
class TestCertificate {
public:
    // None when the openssl tool is missing or fails.
    static std::optional<TestCertificate> generate();

    const QSslCertificate& certificate() const { return m_certificate; }
    QSslConfiguration serverConfiguration() const;
    // The default client configuration with this certificate as its only trusted authority.
    QSslConfiguration trustingClientConfiguration() const;

private:
    QSslCertificate m_certificate;
    QSslKey m_key;
};

}  // namespace zelmo::telsim
