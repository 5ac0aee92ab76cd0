/*
 * Starts and ends the user's attendance session from two buttons. What is enabled follows from the
 * watched session and the busy flag, and a change of either goes through showState(). A press
 * raises the flag, starts a job on the container, waits for its result and shows a toast before
 * the flag drops.
 */
#include "features/attendance/presentation/attendance_clock_actions.h"

#include "core/theme/style_role.h"
#include "features/attendance/application/attendance_clock_jobs.h"
#include "features/attendance/application/attendance_providers.h"

#include "core/notifications/action_reporter.h"
#include "core/notifications/app_toast.h"
#include "core/utils/async/while_alive.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/material_icons.h"
#include "state/provider_container.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace zelmo {

AttendanceClockActions::AttendanceClockActions(state::ProviderContainer& container, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_timeIn(new QPushButton(MaterialIcons::icon(u"login", AppColors::onColor()), QStringLiteral("Time In"))),
      m_timeOut(new QPushButton(MaterialIcons::icon(u"logout", AppColors::brand()), QStringLiteral("Time Out"))) {
    StyleRoles::apply(m_timeOut, StyleRole::Outlined);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(m_timeIn);
    row->addWidget(m_timeOut);
    connect(m_timeIn, &QPushButton::clicked, this, [this] { timeIn(); });
    connect(m_timeOut, &QPushButton::clicked, this, [this] { timeOut(); });
    // Listening starts once both buttons exist, because the callback leads to showState(), which
    // uses them.
    m_sessionWatch = container.listen(
        currentSessionProvider,
        [this](const state::AsyncValue<std::optional<AttendanceRecord>>& session) {
            m_session = session;
            showState();
        },
        true);
}

void AttendanceClockActions::showState() {
    // A reload after a press counts as loading: the buttons swap only once the new state is in.
    const bool ready = !m_busy && !m_session.isLoading() && !m_session.isRefreshing();
    // hasValue() says that the load gave an answer, has_value() that the answer holds a record.
    // Loaded but empty means no open session.
    const bool open = m_session.hasValue() && m_session.value().has_value();
    m_timeIn->setEnabled(ready && !open);
    m_timeOut->setEnabled(ready && open);
}

void AttendanceClockActions::setBusy(bool busy) {
    m_busy = busy;
    showState();
}

QCoro::Task<> AttendanceClockActions::timeIn() {
    // Both buttons go off before the job starts, so a second click can't start another one.
    setBusy(true);
    try {
        // Every attendance list loads again after the press, whether or not the page is still shown.
        const auto job = startSessionJob<AttendanceTimeIn>(m_container, ActionReporter(this));
        co_await whileAlive(this, job->result());
        AppToast::success(this, QStringLiteral("You are now timed in."));
    } catch (const OwnerGone&) {
        // The widget is gone, so the exception must leave before setBusy() touches a member.
        throw;
    } catch (...) {
        AppToast::error(this, std::current_exception());
    }
    setBusy(false);
}

QCoro::Task<> AttendanceClockActions::timeOut() {
    setBusy(true);
    try {
        const auto job = startSessionJob<AttendanceTimeOut>(m_container, ActionReporter(this));
        // The job can succeed without having closed a session; that is told as a warning, not as
        // an error.
        const bool closed = co_await whileAlive(this, job->result());
        closed ? AppToast::success(this, QStringLiteral("You are now timed out."))
               : AppToast::warning(this, QStringLiteral("No open attendance session was found."));
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        AppToast::error(this, std::current_exception());
    }
    // Reached after success and failure alike, or a failed press would leave both buttons off.
    setBusy(false);
}

}  // namespace zelmo
