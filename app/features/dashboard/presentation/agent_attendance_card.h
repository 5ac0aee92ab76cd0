#pragma once

#include "features/attendance/domain/attendance_record.h"

#include "base/clock.h"
#include "state/provider_container.h"

#include <QWidget>

#include <memory>
#include <optional>

class QLabel;

namespace zelmo::routing {
class Router;
}

namespace zelmo {


// The signed-in agent's own shift: not timed in with a way to the attendance page, or the open
// session's running time, moved on every second while the card is shown.
class AgentAttendanceCard : public QWidget {
    Q_OBJECT
public:
    AgentAttendanceCard(state::ProviderContainer& container, routing::Router& router, QWidget* parent = nullptr);

    // The running time shown, empty without an open session.
    QString elapsedText() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void showSession(const std::optional<AttendanceRecord>& session);
    void tick();

    state::ProviderContainer& m_container;
    routing::Router& m_router;
    Clock& m_clock;
    QWidget* m_slot;
    QWidget* m_shown = nullptr;
    QLabel* m_elapsed = nullptr;
    std::optional<AttendanceRecord> m_session;
    std::unique_ptr<Timer> m_ticks;
    state::ProviderSubscription m_subscription;
};

}  // namespace zelmo
