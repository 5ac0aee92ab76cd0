/*
 * Builds the reports page from a header with the range switch and three cards that share one
 * provider container. A choice makes a round trip: the switch asks for an index, the handler
 * stores that range in rangeProvider, and the listener moves the switch to match, so the provider
 * holds the choice and not the switch.
 */
#include "features/reports/presentation/reports_screen.h"

#include "features/reports/presentation/agent_card.h"
#include "features/reports/presentation/booking_card.h"
#include "features/reports/presentation/call_volume_card.h"
#include "features/reports/presentation/reports_screen_providers.h"
#include "shared/widgets/page_body.h"
#include "shared/widgets/page_header.h"
#include "shared/widgets/segmented_switch.h"

#include "state/provider_container.h"

#include <QVBoxLayout>

namespace zelmo {
namespace {

// The labels follow the order of ReportRange::all, because the switch reports a choice by its
// index alone.
QStringList rangeLabels() {
    QStringList labels;
    for (const ReportRange range : ReportRange::all) {
        labels.append(range.label());
    }
    return labels;
}

}  // namespace

ReportsScreen::ReportsScreen(state::ProviderContainer& container, routing::Router&, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_range(new SegmentedSwitch(rangeLabels())),
      m_calls(new CallVolumeCard(container)),
      m_bookings(new BookingCard(container)),
      m_agents(new AgentCard(container)) {
    connect(m_range, &SegmentedSwitch::indexRequested, this,
            [this](int index) { m_container.notifier(reports::rangeProvider).set(ReportRange::all[index]); });
    // Setting the index from range.value() relies on that value being the range's position in
    // ReportRange::all; otherwise the switch would mark another label than the one chosen.
    m_rangeSubscription = container.listen(
        reports::rangeProvider, [this](const ReportRange& range) { m_range->setCurrentIndex(range.value()); }, true);
    auto* header = new PageHeader(QStringLiteral("Reports"),
                                  QStringLiteral("Call volume, booking outcomes and agent activity"), {m_range});
    auto* body = new PageBody({header, m_calls, m_bookings, m_agents}, true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(body);
}

}  // namespace zelmo
