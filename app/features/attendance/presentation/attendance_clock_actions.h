#pragma once

#include "features/attendance/domain/attendance_record.h"

#include "state/async_value.h"
#include "state/provider_subscription.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class QPushButton;

namespace zelmo {

namespace state {
class ProviderContainer;
}

// "Time In" and "Time Out" for the signed-in user, in the header of both attendance views. Time In
// is on while no session is open (or its load failed), Time Out while one is; both are off while
// the open session loads and while a press is under way. After a press every attendance list
// loads again; the outcome is told in a toast while the page is still shown.
class AttendanceClockActions : public QWidget {
    Q_OBJECT
public:
    explicit AttendanceClockActions(state::ProviderContainer& container, QWidget* parent = nullptr);

    QPushButton* timeInButton() const { return m_timeIn; }
    QPushButton* timeOutButton() const { return m_timeOut; }
    bool busy() const { return m_busy; }

    QCoro::Task<> timeIn();
    QCoro::Task<> timeOut();

private:
    void setBusy(bool busy);
    void showState();

    state::ProviderContainer& m_container;
    QPushButton* m_timeIn;
    QPushButton* m_timeOut;
    bool m_busy = false;
    state::AsyncValue<std::optional<AttendanceRecord>> m_session;
    state::ProviderSubscription m_sessionWatch;
};

}  // namespace zelmo
