#pragma once

#include "fake_softphone_line.h"
#include "screen_fixture.h"

#include "features/attendance/domain/attendance_record.h"
#include "features/reports/domain/agent_performance.h"
#include "features/reports/domain/booking_funnel.h"
#include "features/reports/domain/daily_point.h"
#include "features/softphone/domain/due_callback.h"

#include <QSet>
#include <QString>

#include <optional>
#include <vector>

namespace zelmo::test {

// The dashboard's world: figures, attendance and the own session given by the test (each can be made
// to fail by name), pending callbacks served by a fake backend that honours "Mark done", and a
// softphone line the test steers.
class DashboardFixture : public ScreenFixture {
protected:
    DashboardFixture();
    ~DashboardFixture() override;

    FakeSoftphoneLine& line() const;
    void setLine(SoftphoneLineState::Status status);

    // A profile of `role` named `name`, with or without an assigned number.
    void signInWith(AppRole role, const QString& name = QStringLiteral("Renna Delcour"), bool withNumber = true);

    // A callback `minutes` from now (negative: in the past) for the named contact, as the backend lists it.
    static DueCallback callback(const QString& id, int minutes, std::optional<QString> name,
                                std::optional<QString> notes = std::nullopt);

    static AttendanceRecord session(const QString& id, const QDateTime& timeIn, std::optional<QDateTime> timeOut);

    std::vector<DailyPoint> days;
    BookingFunnel funnel;
    std::vector<AgentPerformance> agents;
    std::vector<AttendanceRecord> attendance;
    std::optional<AttendanceRecord> ownSession;
    std::vector<DueCallback> callbacks;
    // The backend's attendance clock; none (the desk's) when null.
    Json attendanceRules;
    // Names of what fails to load: "calls", "bookings", "agents", "attendance", "session", "callbacks",
    // and "complete" for marking a callback done.
    QSet<QString> failing;
};

}  // namespace zelmo::test
