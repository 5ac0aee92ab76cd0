#pragma once

#include "base/json.h"

#include <QString>

#include <optional>
#include <vector>

namespace zelmo {

// A reusable message body: a row of "sms_templates" with its booking category embedded under
// "booking_categories". A template linked to a category is the SMS the backend sends when a booking
// of that category is confirmed.
struct SmsTemplate {
    // A template type as offered in the template editor.
    struct Category {
        QString label;
        QString wire;
    };

    QString id;
    QString name;
    QString category = QStringLiteral("custom");  // a wire of categories()
    QString body;
    bool isActive = true;
    std::optional<QString> bookingCategoryId;
    std::optional<QString> bookingCategoryName;

    // Throws RowTypeError for a row without a text id or with a column (or embed) of the wrong JSON
    // type. The stored placeholder keys ("variables") are checked but not kept: the body is the truth.
    static SmsTemplate fromMap(const Json& row);

    // The six template types in the order the editor lists them.
    static const std::vector<Category>& categories();
    // The label of a known type; any other wire is its own label.
    static QString labelForCategory(const QString& wire);

    // A promotional text must tell people how to stop them: true for a promotional body without
    // "STOP" in any letter case.
    bool needsOptOutLanguage() const;

    bool operator==(const SmsTemplate&) const = default;
};

}  // namespace zelmo
