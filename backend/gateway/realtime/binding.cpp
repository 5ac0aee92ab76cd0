#include "realtime/binding.h"

#include "rest/query_parser.h"
#include "rest/rest_error.h"

#include <QSet>

namespace zelmo::gateway {

bool Binding::parseFilter() {
    if (filter.isEmpty()) {
        return true;
    }
    static const QSet<QString> ops{QStringLiteral("eq"), QStringLiteral("neq"), QStringLiteral("lt"),
                                   QStringLiteral("lte"), QStringLiteral("gt"),  QStringLiteral("gte"),
                                   QStringLiteral("in")};
    const qsizetype eq = filter.indexOf(QLatin1Char('='));
    const qsizetype dot = filter.indexOf(QLatin1Char('.'), eq);
    if (eq <= 0 || dot < 0) {
        return false;
    }
    column = filter.left(eq);
    op = filter.mid(eq + 1, dot - eq - 1);
    const QString value = filter.mid(dot + 1);
    if (!ops.contains(op)) {
        return false;
    }
    if (op != QLatin1String("in")) {
        values = {value};
        return true;
    }
    if (!value.startsWith(QLatin1Char('(')) || !value.endsWith(QLatin1Char(')'))) {
        return false;
    }
    try {
        for (const QString& item : QueryParser::splitTopLevel(value.mid(1, value.size() - 2), QLatin1Char(','))) {
            values << QueryParser::unquote(item);
        }
    } catch (const RestError&) {
        return false;
    }
    return values.size() <= 100;
}

void Binding::assignId() {
    quint32 hash = 2166136261u;
    for (const QChar c : event + QLatin1Char('|') + schema + QLatin1Char('|') + table + QLatin1Char('|') + filter) {
        hash = (hash ^ c.unicode()) * 16777619u;
    }
    id = int(hash & 0x7fffffff);
}

}  // namespace zelmo::gateway
