/*
 * Turns a checked secret name into a file path in one folder and reads that file afresh on each
 * call; the folder path is the only state.
 */
#include "secrets/secret_store.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <stdexcept>

namespace zelmo::gateway {

SecretStore::SecretStore(const QString& stateDir) : m_dir(QDir(stateDir).filePath(QStringLiteral("secrets"))) {}

std::optional<QByteArray> SecretStore::read(const char* name) const {
    // The pattern admits no slash or dot, so the joined path stays directly inside m_dir.
    static const QRegularExpression valid(QStringLiteral("^[A-Z0-9_]{1,64}$"));
    const QString fileName = QString::fromLatin1(name);
    if (!valid.match(fileName).hasMatch()) {
        throw std::invalid_argument("not a secret name");
    }
    QFile file(QDir(m_dir).filePath(fileName));
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    QByteArray value = file.readAll();
    // All trailing line breaks go, so a file holding nothing else counts as unset.
    while (value.endsWith('\n') || value.endsWith('\r')) {
        value.chop(1);
    }
    if (value.isEmpty()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace zelmo::gateway
