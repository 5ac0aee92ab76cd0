/*
 * Turns one JSON entry of a realtime subscription into a checked binding: event, schema, table and
 * an optional filter split into column, operator and values. One bad part refuses the whole entry.
 * assignId then derives a number from the stored text fields; fromConfig does not call it.
 */
#include "realtime/binding.h"

#include "rest/query_parser.h"
#include "rest/rest_error.h"

#include <QSet>

namespace zelmo::gateway {
namespace {

// A text field of a binding, the fallback when absent; nothing when it is not text.
std::optional<QString> textField(const Json& entry, const char* key, const char* fallback) {
    // Only an absent key gets the fallback; a key present with null is not text and so refuses the
    // entry.
    const auto it = entry.find(key);
    if (it == entry.end()) {
        return QString::fromLatin1(fallback);
    }
    if (!it->is_string()) {
        return std::nullopt;
    }
    return QString::fromStdString(it->get_ref<const std::string&>());
}

}  // namespace

std::optional<Binding> Binding::fromConfig(const Json& entry) {
    if (!entry.is_object()) {
        return std::nullopt;
    }
    const std::optional<QString> event = textField(entry, "event", "*");
    const std::optional<QString> schema = textField(entry, "schema", "public");
    const std::optional<QString> table = textField(entry, "table", "");
    const std::optional<QString> filter = textField(entry, "filter", "");
    if (!event || !schema || !table || !filter) {
        return std::nullopt;
    }
    Binding binding;
    // The event is accepted in either case, so "insert" is stored as "INSERT"; schema, table and
    // filter keep their spelling.
    binding.event = event->toUpper();
    binding.schema = *schema;
    binding.table = *table;
    binding.filter = *filter;
    static const QStringList events{QStringLiteral("*"), QStringLiteral("INSERT"), QStringLiteral("UPDATE"),
                                    QStringLiteral("DELETE")};
    if (!events.contains(binding.event) || !binding.parseFilter()) {
        return std::nullopt;
    }
    return binding;
}

// Splits a filter at its first '=' and the first dot after it: "price=gt.1.5" gives column
// "price", operator "gt" and value "1.5". An empty column or unknown operator is refused.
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
        // For "id=in.(1,2)" this adds "1" and "2". Items are appended, so values must start empty,
        // as it does in fromConfig's new binding.
        for (const QString& item : QueryParser::splitTopLevel(value.mid(1, value.size() - 2), QLatin1Char(','))) {
            values << QueryParser::unquote(item);
        }
    } catch (const RestError&) {
        return false;
    }
    // Caps an "in" list at 100 values; 101 refuse the binding.
    return values.size() <= 100;
}

// Hashes the fields in FNV-1a fashion, one UTF-16 unit at a time, so equal bindings get equal ids,
// though different ones may collide. The fields must be set first. Clearing the top bit keeps the
// id non-negative: 0x80000005 becomes 5.
void Binding::assignId() {
    quint32 hash = 2166136261u;
    for (const QChar c : event + QLatin1Char('|') + schema + QLatin1Char('|') + table + QLatin1Char('|') + filter) {
        hash = (hash ^ c.unicode()) * 16777619u;
    }
    id = int(hash & 0x7fffffff);
}

}  // namespace zelmo::gateway
