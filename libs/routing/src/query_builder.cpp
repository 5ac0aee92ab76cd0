/*
 * Encodes pairs as they are added, the first after "?" and later ones after "&", so "a", "1" and
 * "b", "2" give "?a=1&b=2".
 */
#include "routing/query_builder.h"

#include "routing/uri.h"

namespace zelmo::routing {

QueryBuilder::QueryBuilder(QString path) : m_path(std::move(path)) {}

QueryBuilder& QueryBuilder::add(const QString& key, const QString& value) {
    m_query += m_query.isEmpty() ? u'?' : u'&';
    m_query += Uri::encodeComponent(key) + u'=' + Uri::encodeComponent(value);
    return *this;
}

QString QueryBuilder::location() const { return m_path + m_query; }

}  // namespace zelmo::routing
