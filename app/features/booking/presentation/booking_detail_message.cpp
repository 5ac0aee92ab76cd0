/*
 * Turns the result of sending a confirmation into the text, colour and toast kind the booking
 * detail shows. A sent e-mail means success unless the SMS failed; every other combination becomes
 * a warning built from the details the channels gave.
 */
#include "features/booking/presentation/booking_detail_message.h"

#include "shared/widgets/app_colors.h"

#include <QStringList>

namespace zelmo {
namespace {

// A detail of nothing but spaces counts as missing, so it never ends up behind a channel's name.
bool hasText(const std::optional<QString>& text) { return text && !text->trimmed().isEmpty(); }

}  // namespace

BookingDetailMessage BookingDetailMessage::of(const ConfirmationSendResult& result) {
    const bool emailSent = result.emailStatus == DeliveryStatus::sent;
    if (emailSent && result.smsStatus == DeliveryStatus::sent) {
        return {QStringLiteral("Confirmation sent by email and SMS."), AppColors::success(), false};
    }
    if (emailSent && result.smsStatus != DeliveryStatus::failed) {
        // The SMS was left out (not sent), not refused: the e-mail is the confirmation.
        return {QStringLiteral("Confirmation email sent."), AppColors::success(), false};
    }
    QStringList lines;
    if (!emailSent) {
        lines << QStringLiteral("Email: ") + (hasText(result.emailDetail) ? *result.emailDetail : result.emailStatus.label());
    }
    // The SMS gets a line only when it has a detail, while the e-mail falls back on its status
    // label. A failed e-mail with the detail "Mailbox full" and an SMS without one give "Email:
    // Mailbox full".
    if (result.smsStatus != DeliveryStatus::sent && hasText(result.smsDetail)) {
        lines << QStringLiteral("SMS: ") + *result.smsDetail;
    }
    const QString text = lines.isEmpty() ? QStringLiteral("Confirmation could not be delivered.") : lines.join(QStringLiteral("  "));
    return {text, AppColors::warning(), true};
}

BookingDetailMessage BookingDetailMessage::failure(const QString& message) {
    return {message, AppColors::danger(), false};
}

}  // namespace zelmo
