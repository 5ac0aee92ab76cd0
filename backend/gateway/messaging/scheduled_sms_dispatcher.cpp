/*
 * Runs as a scheduled job that claims due messages in batches and passes them one by one to
 * SmsSender::deliver. claimDue has already moved each row to 'sending' and checked its recipient,
 * so the job skips SmsSender::send, which would store the message a second time.
 */
#include "messaging/scheduled_sms_dispatcher.h"

#include "scheduler/job_scheduler.h"

namespace zelmo::gateway {

void ScheduledSmsDispatcher::schedule(JobScheduler& scheduler, std::chrono::milliseconds interval) {
    scheduler.add(QStringLiteral("scheduled-sms"), interval, [this](std::stop_token stop) -> QCoro::Task<> {
        QCoro::Task<int> sending = run(stop);
        co_await std::move(sending);
    });
}

QCoro::Task<int> ScheduledSmsDispatcher::run(std::stop_token stop) {
    int sent = 0;
    while (!stop.stop_requested()) {
        std::vector<PreparedSms> due = m_store.claimDue(m_clock.now(), kBatch);
        if (due.empty()) {
            break;
        }
        for (PreparedSms& sms : due) {
            // Claimed rows left behind by a stop end 'delivery_failed' at the next start.
            if (stop.stop_requested()) {
                co_return sent;
            }
            QCoro::Task<SmsSender::Outcome> delivering = m_sender.deliver(std::move(sms));
            const SmsSender::Outcome outcome = co_await std::move(delivering);
            // A refused or failed message adds nothing here; deliver has stored how it ended, and
            // the batch goes on.
            sent += outcome.kind == SmsSender::Outcome::Kind::sent ? 1 : 0;
        }
    }
    co_return sent;
}

}  // namespace zelmo::gateway
