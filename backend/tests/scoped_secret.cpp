/*
 * Puts a value in a secret file for the life of an object and restores the earlier content in the
 * destructor. The files lie in a secrets folder beside the accounts file named by the environment.
 */
#include "scoped_secret.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace zelmo::backend_tests {

QString ScopedSecret::stateDir() {
    return QFileInfo(qEnvironmentVariable("ZELMO_BACKEND_ACCOUNTS")).absolutePath();
}

ScopedSecret::ScopedSecret(const QString& name, std::optional<QByteArray> value)
    : m_path(QDir(stateDir()).filePath(QStringLiteral("secrets/") + name)) {
    QFile previous(m_path);
    if (previous.open(QIODevice::ReadOnly)) {
        m_previous = previous.readAll();
    }
    set(value);
}

ScopedSecret::~ScopedSecret() {
    set(m_previous);
}

void ScopedSecret::set(const std::optional<QByteArray>& value) const {
    QFile file(m_path);
    // No value means no file: a secret that was absent before is removed again, not left empty.
    if (!value) {
        file.remove();
        return;
    }
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        return;
    }
    // Owner-only before the first byte is written.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(*value);
}

}  // namespace zelmo::backend_tests
