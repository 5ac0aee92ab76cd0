/*
 * Reads a secret from the file of that name on each call, so a changed file counts from the next
 * read.
 */
#include "telephony_sim/provider/secret_folder.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace zelmo::telsim {
namespace {

constexpr qint64 kMaxSecretBytes = 4096;

}  // namespace

std::optional<QByteArray> SecretFolder::read(const QString& name) const {
    // An empty path would make QDir use the current directory.
    if (m_path.isEmpty()) {
        return std::nullopt;
    }
    QFile file(QDir(m_path).filePath(name));
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // Trimming drops the newline that editors leave at the end; a file of white space alone counts
    // as no secret.
    QByteArray value = file.read(kMaxSecretBytes).trimmed();
    if (value.isEmpty()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace zelmo::telsim
