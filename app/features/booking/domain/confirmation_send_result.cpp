/*
 * Maps the confirmation service's reply onto a status and detail per channel, keeping the defaults
 * for an absent channel.
 */
#include "features/booking/domain/confirmation_send_result.h"

#include "core/data/row_reader.h"

namespace zelmo {

ConfirmationSendResult ConfirmationSendResult::fromMap(const Json& reply) {
    const RowReader reader(reply, QStringLiteral("send-booking-confirmation"));
    // The value is dropped; reading it makes a reference of the wrong JSON type throw.
    reader.text("reference");
    ConfirmationSendResult result;
    if (const auto email = reader.object("email")) {
        result.emailStatus = DeliveryStatus::fromWire(email->text("status"));
        result.emailDetail = email->text("detail");
    }
    if (const auto sms = reader.object("sms")) {
        result.smsStatus = DeliveryStatus::fromWire(sms->text("status"));
        result.smsDetail = sms->text("detail");
    }
    return result;
}

}  // namespace zelmo
