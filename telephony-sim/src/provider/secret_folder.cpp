#include "telephony_sim/provider/secret_folder.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace zelmo::telsim {
namespace {

constexpr qint64 kMaxSecretBytes = 4096;

}  // namespace

std::optional<QByteArray> SecretFolder::read(const QString& name) const {
    if (m_path.isEmpty()) {
        return std::nullopt;
    }
    QFile file(QDir(m_path).filePath(name));
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    QByteArray value = file.read(kMaxSecretBytes).trimmed();
    if (value.isEmpty()) {
        return std::nullopt;
    }
    return value;
}

bool constantTimeEquals(const QByteArray& a, const QByteArray& b) {
    unsigned difference = a.size() == b.size() ? 0U : 1U;
    const qsizetype length = std::max(a.size(), b.size());
    for (qsizetype i = 0; i < length; ++i) {
        const auto x = static_cast<unsigned char>(i < a.size() ? a[i] : 0);
        const auto y = static_cast<unsigned char>(i < b.size() ? b[i] : 0);
        difference |= static_cast<unsigned>(x ^ y);
    }
    return difference == 0;
}

}  // namespace zelmo::telsim
