/*
 * Reads a template row and answers questions about its category: which ones the editor offers,
 * what to call one, and whether the body still lacks opt-out wording. The wire value is what a
 * template holds; the label is looked up from categories() when needed.
 */
#include "features/sms/domain/sms_template.h"

#include "core/data/row_reader.h"

#include <algorithm>

namespace zelmo {

SmsTemplate SmsTemplate::fromMap(const Json& row) {
    const RowReader reader(row, QStringLiteral("sms_templates"));
    SmsTemplate result;
    result.id = reader.requiredText("id");
    result.name = reader.text("name").value_or(QString());
    // A row without a category becomes "custom", which is in categories() and so has a label.
    result.category = reader.text("category").value_or(QStringLiteral("custom"));
    result.body = reader.text("body").value_or(QString());
    reader.texts("variables");  // checked only: the body itself says which fields it uses
    result.isActive = reader.boolean("is_active").value_or(true);
    result.bookingCategoryId = reader.text("booking_category_id");
    result.bookingCategoryName = reader.embeddedText("booking_categories", "name");
    return result;
}

// The list is built once, on the first call, and the returned reference stays valid until the
// program ends.
const std::vector<SmsTemplate::Category>& SmsTemplate::categories() {
    static const std::vector<Category> list = {
        {QStringLiteral("Appointment Reminder"), QStringLiteral("appointment_reminder")},
        {QStringLiteral("Booking Confirmation"), QStringLiteral("booking_confirmation")},
        {QStringLiteral("Follow-up"), QStringLiteral("follow_up")},
        {QStringLiteral("Callback Reminder"), QStringLiteral("callback_reminder")},
        {QStringLiteral("Promotional"), QStringLiteral("promotional")},
        {QStringLiteral("Custom"), QStringLiteral("custom")},
    };
    return list;
}

QString SmsTemplate::labelForCategory(const QString& wire) {
    const auto& list = categories();
    const auto it = std::find_if(list.begin(), list.end(), [&wire](const Category& c) { return c.wire == wire; });
    // "follow_up" gives "Follow-up"; a wire that is not listed comes back unchanged, so it still
    // has something to show.
    return it == list.end() ? wire : it->label;
}

bool SmsTemplate::needsOptOutLanguage() const {
    // The body is compared in upper case, so "Reply stop to end" passes. Other categories return
    // false whatever their body says.
    return category == QLatin1String("promotional") && !body.toUpper().contains(QLatin1String("STOP"));
}

}  // namespace zelmo
