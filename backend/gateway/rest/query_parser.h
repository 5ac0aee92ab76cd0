#pragma once

#include "rest/query_model.h"

#include <QList>
#include <QPair>

namespace zelmo::gateway {

// Reads the REST query-string grammar (select lists, filters, logic trees, order) into a RestQuery.
// Throws RestError (PGRST100) on malformed input. Only parses: names are checked later against the
// catalog.
class QueryParser {
public:
    static RestQuery parse(const QList<QPair<QString, QString>>& pairs, bool keysAreArguments);
    static std::vector<SelectItem> parseSelect(const QString& text);
    static FilterNode parseFilter(const QString& column, const QString& text);
    static FilterNode parseLogic(const QString& text, bool isAnd, bool negate);
    static std::vector<OrderTerm> parseOrder(const QString& text);
    // Splits on `separator` outside double quotes, parentheses and braces.
    static QStringList splitTopLevel(const QString& text, QChar separator);
    static QString unquote(const QString& text);
};

}  // namespace zelmo::gateway
