/*
 * Arranges four analytics widgets in one grid, as one column or two depending on the width. The
 * constructor starts with one column, and resizeEvent() calls arrange() only when the width
 * crosses the threshold. The same widgets are moved each time, so they keep their state.
 */
#include "features/dashboard/presentation/super_admin_dashboard.h"

#include "features/dashboard/presentation/agent_activity.h"
#include "features/dashboard/presentation/analytics_overview.h"
#include "features/dashboard/presentation/attendance_overview.h"
#include "features/dashboard/presentation/booking_analytics.h"

#include <QGridLayout>
#include <QResizeEvent>

namespace zelmo {
namespace {

constexpr int kGap = 20;

}  // namespace

// The widgets start without a parent; adding them to the grid, which is installed on this widget,
// makes them its children.
SuperAdminDashboard::SuperAdminDashboard(state::ProviderContainer& container, routing::Router& router, QWidget* parent)
    : QWidget(parent),
      m_analytics(new AnalyticsOverview(container, router)),
      m_bookings(new BookingAnalytics(container, router)),
      m_attendance(new AttendanceOverview(container, router)),
      m_agents(new AgentActivity(container, router)),
      m_grid(new QGridLayout(this)) {
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setSpacing(kGap);
    arrange(false);
}

void SuperAdminDashboard::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const bool twoColumn = event->size().width() >= kTwoColumnWidth;
    if (twoColumn != m_twoColumn) {
        arrange(twoColumn);
    }
}

void SuperAdminDashboard::arrange(bool twoColumn) {
    m_twoColumn = twoColumn;
    for (QWidget* card : {m_analytics, m_bookings, m_attendance, m_agents}) {
        // Only takes the card out of the layout; the widget is neither deleted nor reparented.
        m_grid->removeWidget(card);
    }
    // Stretch factors outlast the widgets they were set for. The loops cover every index used
    // below, columns 0 to 9 and rows 2 and 4. Otherwise row 2, the spare row of two columns, would
    // still stretch when it holds the attendance card in one column.
    for (int column = 0; column < 10; ++column) {
        m_grid->setColumnStretch(column, 0);
    }
    for (int row = 0; row < 5; ++row) {
        m_grid->setRowStretch(row, 0);
    }
    if (twoColumn) {
        // Ten parts: the first row in halves, the second six parts to four.
        m_grid->addWidget(m_analytics, 0, 0, 1, 5);
        m_grid->addWidget(m_bookings, 0, 5, 1, 5);
        m_grid->addWidget(m_attendance, 1, 0, 1, 6, Qt::AlignTop);
        m_grid->addWidget(m_agents, 1, 6, 1, 4, Qt::AlignTop);
        for (int column = 0; column < 10; ++column) {
            m_grid->setColumnStretch(column, 1);
        }
        // Spare height below the cards, not inside them.
        m_grid->setRowStretch(2, 1);
    } else {
        m_grid->addWidget(m_analytics, 0, 0);
        m_grid->addWidget(m_bookings, 1, 0);
        m_grid->addWidget(m_attendance, 2, 0);
        m_grid->addWidget(m_agents, 3, 0);
        m_grid->setColumnStretch(0, 1);
        // Row 4 is empty, below the four cards, and takes the spare height.
        m_grid->setRowStretch(4, 1);
    }
}

}  // namespace zelmo
