/*
 * Fills template text from a list of key and value pairs and reports which placeholders that list
 * would leave open. Placeholders does all reading of the syntax.
 */
#include "bookings/merge_template.h"

#include <fields/placeholders.h>

#include <algorithm>
#include <optional>

namespace zelmo::gateway {

QString MergeTemplate::render(const QString& text, const Values& values) {
    return Placeholders::render(text, [&values](const QString& key) -> std::optional<QString> {
        // When a key is listed twice the first pair wins, here as in unfilled, so both judge the
        // same value.
        const auto value = std::find_if(values.begin(), values.end(), [&key](const auto& entry) { return entry.first == key; });
        return value == values.end() ? std::nullopt : std::optional(value->second);
    });
}

QStringList MergeTemplate::placeholderKeys(const QString& text) { return Placeholders::keys(text); }

QStringList MergeTemplate::unfilled(const QString& text, const Values& values) {
    QStringList keys = placeholderKeys(text);
    keys.removeIf([&values](const QString& key) {
        const auto value = std::find_if(values.begin(), values.end(), [&key](const auto& entry) { return entry.first == key; });
        return value != values.end() && !value->second.trimmed().isEmpty();
    });
    return keys;
}

QString MergeTemplate::listed(const QStringList& keys) { return Placeholders::written(keys); }

MergeTemplate::Values MergeTemplate::htmlEscaped(const Values& values) {
    Values escaped;
    for (const auto& [key, value] : values) {
        // The single quote is replaced last, since toHtmlEscaped leaves it alone but would turn
        // the & of a finished entity into &amp;. O'Neil becomes O&#39;Neil.
        escaped.append({key, value.toHtmlEscaped().replace(QLatin1Char('\''), QStringLiteral("&#39;"))});
    }
    return escaped;
}

}  // namespace zelmo::gateway
