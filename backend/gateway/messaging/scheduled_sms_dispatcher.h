#pragma once

#include "messaging/sms_sender.h"
#include "messaging/sms_store.h"

#include <base/clock.h>

#include <chrono>
#include <stop_token>

namespace zelmo::gateway {

class JobScheduler;

// Sends the scheduled messages that have fallen due, checking their recipient again first (one who
// opted out or went on the Do Not Call list meanwhile is not texted: the message ends 'rejected'
// with the reason). Due rows live in the database, so they survive a restart and go out at the
// first run after it.
class ScheduledSmsDispatcher {
public:
    static constexpr int kBatch = 20;

    ScheduledSmsDispatcher(SmsStore& store, SmsSender& sender, Clock& clock) : m_store(store), m_sender(sender), m_clock(clock) {}

    void schedule(JobScheduler& scheduler, std::chrono::milliseconds interval);
    // Sends batch after batch until none is due; returns how many the provider took.
    QCoro::Task<int> run(std::stop_token stop = {});

private:
    SmsStore& m_store;
    SmsSender& m_sender;
    Clock& m_clock;
};

}  // namespace zelmo::gateway
