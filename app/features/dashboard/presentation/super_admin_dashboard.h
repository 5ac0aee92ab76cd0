#pragma once

#include "state/provider_container.h"

#include <QWidget>

class QGridLayout;

namespace zelmo::routing {
class Router;
}

namespace zelmo {

// The floor analytics of super admins: calls and bookings side by side over attendance and agent
// activity from 1180 pixels on, one column below that.
class SuperAdminDashboard : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTwoColumnWidth = 1180;

    SuperAdminDashboard(state::ProviderContainer& container, routing::Router& router, QWidget* parent = nullptr);

    bool isTwoColumn() const { return m_twoColumn; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange(bool twoColumn);

    QWidget* m_analytics;
    QWidget* m_bookings;
    QWidget* m_attendance;
    QWidget* m_agents;
    QGridLayout* m_grid;
    bool m_twoColumn = false;
};

}  // namespace zelmo
