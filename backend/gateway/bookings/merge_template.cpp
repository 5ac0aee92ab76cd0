#include "bookings/merge_template.h"

#include <QRegularExpression>

#include <algorithm>

namespace zelmo::gateway {
namespace {

const QRegularExpression& placeholderPattern() {
    static const QRegularExpression pattern(QStringLiteral("\\{\\{\\s*([a-zA-Z0-9_]+)\\s*\\}\\}"));
    return pattern;
}

}  // namespace

QString MergeTemplate::render(const QString& text, const Values& values) {
    QString result;
    qsizetype copied = 0;
    for (auto matches = placeholderPattern().globalMatch(text); matches.hasNext();) {
        const QRegularExpressionMatch match = matches.next();
        const QString key = match.captured(1);
        const auto value = std::find_if(values.begin(), values.end(), [&key](const auto& entry) { return entry.first == key; });
        if (value == values.end()) {
            continue;
        }
        result += QStringView(text).mid(copied, match.capturedStart() - copied);
        result += value->second;
        copied = match.capturedEnd();
    }
    result += QStringView(text).mid(copied);
    return result;
}

QStringList MergeTemplate::placeholderKeys(const QString& text) {
    QStringList keys;
    for (auto matches = placeholderPattern().globalMatch(text); matches.hasNext();) {
        const QString key = matches.next().captured(1);
        if (!keys.contains(key)) {
            keys.append(key);
        }
    }
    return keys;
}

QStringList MergeTemplate::unfilled(const QString& text, const Values& values) {
    QStringList keys = placeholderKeys(text);
    keys.removeIf([&values](const QString& key) {
        const auto value = std::find_if(values.begin(), values.end(), [&key](const auto& entry) { return entry.first == key; });
        return value != values.end() && !value->second.trimmed().isEmpty();
    });
    return keys;
}

QString MergeTemplate::listed(const QStringList& keys) {
    QStringList written;
    for (const QString& key : keys) {
        written.append(QStringLiteral("{{") + key + QStringLiteral("}}"));
    }
    return written.join(QStringLiteral(", "));
}

MergeTemplate::Values MergeTemplate::htmlEscaped(const Values& values) {
    Values escaped;
    for (const auto& [key, value] : values) {
        escaped.append({key, value.toHtmlEscaped().replace(QLatin1Char('\''), QStringLiteral("&#39;"))});
    }
    return escaped;
}

}  // namespace zelmo::gateway
