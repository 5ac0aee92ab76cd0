#pragma once

#include "base/json.h"
#include "features/booking/domain/delivery_status.h"

#include <QString>

#include <optional>

namespace zelmo {

// What the confirmation service reports for a booking: the state of each channel and, for a channel
// not sent or failed, why.
struct ConfirmationSendResult {
    DeliveryStatus emailStatus = DeliveryStatus::notSent;
    DeliveryStatus smsStatus = DeliveryStatus::notSent;
    std::optional<QString> emailDetail;
    std::optional<QString> smsDetail;

    // Reads {"email": {"status", "detail"}, "sms": {...}, "reference"}; a missing channel reads as not
    // sent without detail. Throws RowTypeError for a reply that is no object or holds a member of the
    // wrong JSON type.
    static ConfirmationSendResult fromMap(const Json& reply);

    bool operator==(const ConfirmationSendResult&) const = default;
};

}  // namespace zelmo
