#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace zelmo::telsim {

// The folder of secret files (one file per secret, named after it), read at every use so that a
// secret set while the stand-in runs takes effect at once. Values never leave this class except to
// the caller that compares or signs with them.
class SecretFolder {
public:
    explicit SecretFolder(QString path = {}) : m_path(std::move(path)) {}

    // The secret's value without surrounding white space; nothing when the file is missing or empty.
    std::optional<QByteArray> read(const QString& name) const;

private:
    QString m_path;
};

}  // namespace zelmo::telsim
