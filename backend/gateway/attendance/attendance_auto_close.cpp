/*
 * Closes overdue attendance sessions through a database function, run in a transaction under the
 * service identity. It can be called directly or registered as a repeating scheduler job.
 */
#include "attendance/attendance_auto_close.h"

#include "db/transaction.h"
#include "scheduler/job_scheduler.h"

namespace zelmo::gateway {

void AttendanceAutoClose::schedule(JobScheduler& scheduler, std::chrono::milliseconds interval) {
    // The job captures this object by pointer, so the object must outlive the job.
    scheduler.add(QStringLiteral("attendance-auto-close"), interval, [this](std::stop_token) -> QCoro::Task<> {
        run();
        co_return;
    });
}

long long AttendanceAutoClose::run() {
    Transaction tx(m_db, Identity::service(), false);
    SqlParams params;
    const QString now = params.add(m_clock.now().toUTC().toString(Qt::ISODateWithMs));
    const PgResult closed = tx.exec(QStringLiteral("select internal.attendance_auto_close(%1::timestamptz)").arg(now), params);
    tx.commit();
    return closed.integer(0, 0);
}

}  // namespace zelmo::gateway
