#include "features/audit/domain/audit_changes.h"

#include "core/data/backend_timestamp.h"
#include "core/utils/formatters/fmt.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>

namespace zelmo {
namespace {

std::optional<Json> valueAt(const std::optional<Json>& values, const std::string& key) {
    if (!values) {
        return std::nullopt;
    }
    const auto found = values->find(key);
    if (found == values->end() || found->is_null()) {
        return std::nullopt;
    }
    return *found;
}

void collectKeys(const std::optional<Json>& values, std::vector<std::string>& keys) {
    if (!values) {
        return;
    }
    for (const auto& [key, value] : values->items()) {
        if (std::find(keys.begin(), keys.end(), key) == keys.end()) {
            keys.push_back(key);
        }
    }
}

// A recorded date ("2026-03-20") or timestamp ("2026-03-20T02:00:00+00:00") read as people read
// dates: the day, and for a timestamp the local time too. Other texts are none.
std::optional<QString> dateText(const QString& text) {
    static const QRegularExpression day(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}$"));
    static const QRegularExpression instant(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}[T ]\\d{2}:\\d{2}"));
    if (day.match(text).hasMatch()) {
        const std::optional<QDateTime> date = BackendTimestamp::parseAsWritten(text);
        return date ? std::optional<QString>(Fmt::date(date)) : std::nullopt;
    }
    if (instant.match(text).hasMatch()) {
        const std::optional<QDateTime> time = BackendTimestamp::parse(text);
        return time ? std::optional<QString>(Fmt::date(time) + QLatin1Char(' ') + Fmt::time(time)) : std::nullopt;
    }
    return std::nullopt;
}

QString scalarText(const Json& value) {
    if (value.is_string()) {
        return QString::fromStdString(value.get<std::string>());
    }
    return QString::fromStdString(value.dump());
}

}  // namespace

std::vector<AuditChange> AuditChanges::between(const std::optional<Json>& before, const std::optional<Json>& after) {
    std::vector<std::string> keys;
    collectKeys(before, keys);
    collectKeys(after, keys);
    std::vector<AuditChange> changes;
    for (const std::string& key : keys) {
        std::optional<Json> was = valueAt(before, key);
        std::optional<Json> is = valueAt(after, key);
        if (was != is) {
            changes.push_back({QString::fromStdString(key), std::move(was), std::move(is)});
        }
    }
    return changes;
}

QString AuditChanges::fieldLabel(const QString& key) {
    QString text = QString(key).replace(QLatin1Char('_'), QLatin1Char(' ')).trimmed();
    if (text.isEmpty()) {
        return key;
    }
    text[0] = text[0].toUpper();
    return text;
}

QString AuditChanges::displayValue(const std::optional<Json>& value) {
    if (!value || value->is_null()) {
        return QStringLiteral("Not set");
    }
    if (value->is_boolean()) {
        return value->get<bool>() ? QStringLiteral("Yes") : QStringLiteral("No");
    }
    QStringList parts;
    if (value->is_array()) {
        for (const Json& item : *value) {
            parts.append(displayValue(item));
        }
        return parts.join(QStringLiteral(", "));
    }
    if (value->is_object()) {
        for (const auto& [key, item] : value->items()) {
            parts.append(fieldLabel(QString::fromStdString(key)) + QStringLiteral(": ") + displayValue(item));
        }
        return parts.join(QStringLiteral(", "));
    }
    if (value->is_string()) {
        if (const std::optional<QString> date = dateText(scalarText(*value))) {
            return *date;
        }
    }
    const QString text = scalarText(*value).replace(QLatin1Char('_'), QLatin1Char(' '));
    return text.isEmpty() ? QStringLiteral("Empty") : text;
}

}  // namespace zelmo
