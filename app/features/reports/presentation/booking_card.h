#pragma once

#include "features/reports/domain/booking_funnel.h"
#include "features/reports/presentation/report_card.h"

#include "state/provider_subscription.h"

namespace zelmo {

namespace state {
class ProviderContainer;
}

// "Bookings": the period's bookings as submitted, confirmed, rejected and still open, and the largest
// categories as bars.
class BookingCard : public ReportCard {
    Q_OBJECT
public:
    static constexpr int kMaxBars = 8;

    explicit BookingCard(state::ProviderContainer& container, QWidget* parent = nullptr);

    // "75% of decided": confirmed among confirmed and rejected, halves up; 0 when none is decided.
    static QString decidedCaption(const BookingFunnel& funnel);

private:
    void show(const BookingFunnel& funnel);

    state::ProviderContainer& m_container;
    state::ProviderSubscription m_subscription;
};

}  // namespace zelmo
