#include "bookings/merge_template.h"

#include <QRegularExpression>

#include <algorithm>

namespace zelmo::gateway {

QString MergeTemplate::render(const QString& text, const Values& values) {
    static const QRegularExpression placeholder(QStringLiteral("\\{\\{\\s*([a-zA-Z0-9_]+)\\s*\\}\\}"));
    QString result;
    qsizetype copied = 0;
    for (auto matches = placeholder.globalMatch(text); matches.hasNext();) {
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

MergeTemplate::Values MergeTemplate::htmlEscaped(const Values& values) {
    Values escaped;
    for (const auto& [key, value] : values) {
        escaped.append({key, value.toHtmlEscaped().replace(QLatin1Char('\''), QStringLiteral("&#39;"))});
    }
    return escaped;
}

}  // namespace zelmo::gateway
