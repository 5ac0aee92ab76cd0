#pragma once

#include <QString>
#include <QStringList>
#include <QUrlQuery>

#include <utility>
#include <vector>

namespace zelmo::telsim {

// A request's query with names and values fully decoded, so "filter%5Blocality%5D=St.%20Louis" and
// "filter[locality]=St. Louis" read alike. A value is exactly what the client encoded: nothing in it
// can add or change another parameter.
class DecodedQuery {
public:
    explicit DecodedQuery(const QUrlQuery& query);

    bool has(const QString& name) const;
    // The first value of `name` (empty when absent).
    QString value(const QString& name) const;
    QStringList values(const QString& name) const;

private:
    std::vector<std::pair<QString, QString>> m_items;
};

}  // namespace zelmo::telsim
