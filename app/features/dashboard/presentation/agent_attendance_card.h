#pragma once

#include "features/attendance/domain/attendance_record.h"
#include "features/attendance/domain/attendance_rules.h"
#include "features/dashboard/presentation/dashboard_card.h"

#include "base/clock.h"
#include "state/provider_container.h"

#include <QPointer>

#include <memory>
#include <optional>

class QLabel;

namespace zelmo::routing {
class Router;
}

namespace zelmo {

// The signed-in agent's own shift: not timed in with a way to the attendance page, or the open
// session's running time, moved on every second while the card is shown.
class AgentAttendanceCard : public DashboardCard {
    Q_OBJECT
public:
    AgentAttendanceCard(state::ProviderContainer& container, routing::Router& router, QWidget* parent = nullptr);

    // The running time shown, empty without an open session.
    QString elapsedText() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QWidget* sessionView(const std::optional<AttendanceRecord>& session);
    void tick();
    // "Started …" on the company's attendance clock, as the attendance pages show the session.
    void showStart();

    routing::Router& m_router;
    Clock& m_clock;
    // The running time of the session drawn; gone with the content that holds it.
    QPointer<QLabel> m_elapsed;
    QPointer<QLabel> m_started;
    AttendanceRules m_rules;
    state::ProviderSubscription m_rulesWatch;
    std::optional<AttendanceRecord> m_session;
    std::unique_ptr<Timer> m_ticks;
};

}  // namespace zelmo
