#pragma once

#include "supabase/filter.h"
#include "supabase/filter_value.h"

#include <QList>
#include <QString>

namespace zelmo::supabase {

// The one condition a table stream may carry: a column compared with a value, or one of a list. It
// filters both the initial read and the realtime subscription (which takes a single condition per
// binding, as the hosted service does).
class StreamFilter {
public:
    static StreamFilter eq(QString column, FilterValue value);
    static StreamFilter neq(QString column, FilterValue value);
    static StreamFilter gt(QString column, FilterValue value);
    static StreamFilter gte(QString column, FilterValue value);
    static StreamFilter lt(QString column, FilterValue value);
    static StreamFilter lte(QString column, FilterValue value);
    // At most 100 values.
    static StreamFilter in(QString column, QList<FilterValue> values);

    // The condition of the REST read.
    const Filter& toFilter() const { return m_filter; }
    // The postgres_changes filter: "column=op.value", or "column=in.(a,b,"c d")" with values quoted
    // where a comma, parenthesis, quote, backslash or space would otherwise end or split them.
    const QString& toChannelFilter() const { return m_channelFilter; }

private:
    StreamFilter(Filter filter, QString channelFilter)
        : m_filter(std::move(filter)), m_channelFilter(std::move(channelFilter)) {}
    static StreamFilter compare(Filter (*make)(QString, FilterValue), const QString& op, QString column, FilterValue value);

    Filter m_filter;
    QString m_channelFilter;
};

}  // namespace zelmo::supabase
