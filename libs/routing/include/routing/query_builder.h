#pragma once

#include <QString>

namespace zelmo::routing {

// Builds a location from a fixed path and query values, encoding every key and value as a URI
// component:  QueryBuilder(u"/sms"_s).add(u"to"_s, number).location()  gives "/sms?to=%2B1555...".
class QueryBuilder {
public:
    // `path` is the application's own text (no query part); only the values come from users.
    explicit QueryBuilder(QString path);

    QueryBuilder& add(const QString& key, const QString& value);

    // The path alone when nothing was added.
    QString location() const;

private:
    QString m_path;
    QString m_query;
};

}  // namespace zelmo::routing
