/*
 * Keeps the query as a list of decoded pairs in the order sent, repeated names included. The pairs
 * are split before decoding, so "a=1%262" stays one item with the value "1&2".
 */
#include "provider/decoded_query.h"

namespace zelmo::telsim {

DecodedQuery::DecodedQuery(const QUrlQuery& query) {
    for (const auto& [name, value] : query.queryItems(QUrl::FullyDecoded)) {
        m_items.emplace_back(name, value);
    }
}

bool DecodedQuery::has(const QString& name) const {
    for (const auto& item : m_items) {
        if (item.first == name) {
            return true;
        }
    }
    return false;
}

// An absent name and a present but empty one both give empty text; has() tells them apart. For
// "a=1&a=2" this gives "1".
QString DecodedQuery::value(const QString& name) const {
    return values(name).value(0);
}

QStringList DecodedQuery::values(const QString& name) const {
    QStringList found;
    for (const auto& [key, value] : m_items) {
        if (key == name) {
            found.append(value);
        }
    }
    return found;
}

}  // namespace zelmo::telsim
