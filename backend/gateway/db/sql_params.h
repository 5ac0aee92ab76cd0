#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace zelmo::gateway {

// Values bound to a statement. Every value that came from a request goes through here: statements
// only ever contain "$n" placeholders for them.
class SqlParams {
public:
    QString add(std::optional<QByteArray> value) {
        m_values.push_back(std::move(value));
        return QStringLiteral("$%1").arg(m_values.size());
    }
    QString add(const QString& value) { return add(std::optional<QByteArray>(value.toUtf8())); }
    const std::vector<std::optional<QByteArray>>& values() const { return m_values; }

private:
    std::vector<std::optional<QByteArray>> m_values;
};

}  // namespace zelmo::gateway
