/*
 * Judges the age, phone number and email typed into the booking form: a blank age passes because
 * it is optional, while a blank number or email gets a message of its own, apart from the one for
 * malformed text.
 */
#include "features/booking/presentation/booking_form_checks.h"

#include "core/utils/text/email_address.h"
#include "core/utils/phone/phone.h"


namespace zelmo {

std::optional<QString> BookingFormChecks::age(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return std::nullopt;
    }
    bool read = false;
    // toInt gives 0 with `read` false for a text such as "4x"; 0 and 131 do read, but fall outside
    // the range.
    const int years = trimmed.toInt(&read);
    if (!read || years < 1 || years > 130) {
        return QStringLiteral("Enter a real age.");
    }
    return std::nullopt;
}

std::optional<QString> BookingFormChecks::number(const QString& text) {
    if (text.trimmed().isEmpty()) {
        return QStringLiteral("A booking needs a callable number.");
    }
    if (!Phone::toE164(text)) {
        return QStringLiteral("Not a dialable number");
    }
    return std::nullopt;
}

std::optional<QString> BookingFormChecks::email(const QString& text) {
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        return QStringLiteral("The confirmation email needs somewhere to go.");
    }
    if (!looksLikeEmailAddress(trimmed)) {
        return QStringLiteral("That email address is not valid.");
    }
    return std::nullopt;
}

}  // namespace zelmo
