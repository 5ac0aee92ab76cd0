/*
 * Declares the page widget, which keeps pointers to its range switch and cards for the getters and
 * a subscription that follows the chosen range.
 */
#pragma once

#include "state/provider_subscription.h"

#include <QWidget>

namespace zelmo {

namespace routing {
class Router;
}
namespace state {
class ProviderContainer;
}
class AgentCard;
class BookingCard;
class CallVolumeCard;
class SegmentedSwitch;

// "/reports": call volume, booking outcomes and agent activity for the last 7, 30 or 90 days.
class ReportsScreen : public QWidget {
    Q_OBJECT
public:
    ReportsScreen(state::ProviderContainer& container, routing::Router& router, QWidget* parent = nullptr);

    SegmentedSwitch* rangeSwitch() const { return m_range; }
    CallVolumeCard* callVolume() const { return m_calls; }
    BookingCard* bookings() const { return m_bookings; }
    AgentCard* agents() const { return m_agents; }

private:
    // The range handler writes through this reference long after construction, so the container
    // must outlive the page.
    state::ProviderContainer& m_container;
    SegmentedSwitch* m_range;
    CallVolumeCard* m_calls;
    BookingCard* m_bookings;
    AgentCard* m_agents;
    // Its listener captures the page. As the last member it is destroyed first, before the
    // pointers above.
    state::ProviderSubscription m_rangeSubscription;
};

}  // namespace zelmo
