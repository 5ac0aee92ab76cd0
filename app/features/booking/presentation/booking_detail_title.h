#pragma once

#include "features/booking/domain/booking.h"

#include <QWidget>

namespace zelmo {

// The booking detail's heading: a bar in the category's colour, the client's name over the reference
// and the category, and the stage's pill at the right.
class BookingDetailTitle : public QWidget {
    Q_OBJECT
public:
    explicit BookingDetailTitle(const Booking& booking, QWidget* parent = nullptr);
};

}  // namespace zelmo
