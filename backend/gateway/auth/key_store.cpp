/*
 * Holds the installation's signing secret and computes the other keys from it. The constructor
 * loads or creates the secret once; project tokens and derived keys are then worked out on each
 * call and not stored. A changed secret therefore changes all of them, and tokens signed with the
 * old one stop verifying.
 */
#include "auth/key_store.h"

#include "auth/jwt.h"

#include <QDir>
#include <QFile>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>

#include <stdexcept>

namespace zelmo::gateway {
namespace {

// Fixed issue and expiry times keep the project keys identical across restarts.
constexpr qint64 kProjectKeyIssuedAt = 1767225600;   // 2026-01-01
constexpr qint64 kProjectKeyExpiresAt = 4102444800;  // 2100-01-01

}  // namespace

KeyStore::KeyStore(const QString& stateDir) {
    QDir().mkpath(stateDir);
    QFile file(QDir(stateDir).filePath(QStringLiteral("jwt_secret")));
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly)) {
            throw std::runtime_error("cannot read the signing key");
        }
        m_key = QByteArray::fromBase64(file.readAll().trimmed());
    }
    // True for a missing file, whose key is still empty, and for one that decodes to under 32
    // bytes, which is overwritten.
    if (m_key.size() < 32) {
        QByteArray key(64, Qt::Uninitialized);
        // Fills the 64 bytes as 16 words of 32 bits, so the key size must stay a multiple of four.
        QRandomGenerator::system()->generate(reinterpret_cast<quint32*>(key.data()),
                                             reinterpret_cast<quint32*>(key.data() + key.size()));
        // A file that was too short is still open for reading, and QFile refuses to open twice.
        file.close();
        // Permissions are narrowed while the file is empty, before the secret goes in.
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            throw std::runtime_error("cannot write the signing key");
        }
        file.write(key.toBase64());
        m_key = key;
    }
}

QByteArray KeyStore::anonKey() const { return projectKey("anon"); }

QByteArray KeyStore::serviceKey() const { return projectKey("service_role"); }

// The HMAC of the purpose under the signing key: the same label gives the same 32 bytes across
// restarts, so renaming a label changes its key.
QByteArray KeyStore::derivedKey(const char* purpose) const {
    return QMessageAuthenticationCode::hash(QByteArray(purpose), m_key, QCryptographicHash::Sha256);
}

QByteArray KeyStore::projectKey(const char* role) const {
    return Jwt::sign(Json{{"iss", "zelmo-local"}, {"role", role}, {"iat", kProjectKeyIssuedAt},
                          {"exp", kProjectKeyExpiresAt}},
                     m_key);
}

}  // namespace zelmo::gateway
