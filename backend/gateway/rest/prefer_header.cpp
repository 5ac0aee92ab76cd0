/*
 * Splits a Prefer header into name and value pairs and collects those applied, to be joined for
 * the reply.
 */
#include "rest/prefer_header.h"

namespace zelmo::gateway {

PreferHeader::PreferHeader(const QByteArray& header) {
    for (const QByteArray& part : header.split(',')) {
        const QString item = QString::fromUtf8(part).trimmed();
        const qsizetype eq = item.indexOf(QLatin1Char('='));
        // Items without an equals sign, or with nothing before it, are skipped.
        if (eq > 0) {
            m_values.append({item.left(eq).trimmed(), item.mid(eq + 1).trimmed()});
        }
    }
}

QString PreferHeader::value(const QString& name) const {
    // The first pair wins when a name repeats.
    for (const auto& [key, value] : m_values) {
        if (key == name) {
            return value;
        }
    }
    return {};
}

void PreferHeader::apply(const QString& name) {
    const QString v = value(name);
    if (!v.isEmpty()) {
        m_applied << name + QLatin1Char('=') + v;
    }
}

}  // namespace zelmo::gateway
