#pragma once

#include "features/booking/domain/confirmation_send_result.h"

#include <QColor>
#include <QString>

namespace zelmo {

// What the booking detail says after a confirmation was sent: the line under the delivery panel, its
// colour, and whether the toast warns (some channel was not delivered) or reports success.
struct BookingDetailMessage {
    QString text;
    QColor color;
    bool warning = false;

    static BookingDetailMessage of(const ConfirmationSendResult& result);
    // A send that failed outright: the failure's message in red.
    static BookingDetailMessage failure(const QString& message);
};

}  // namespace zelmo
