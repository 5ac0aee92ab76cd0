/*
 * Stores the session in the system keychain, running each load, save or clear as one QtKeychain
 * job that a coroutine awaits with a time-out. JobAwaiter starts the job, and the job's signal and
 * the timer compete to settle a shared JobOutcome. The winner queues the coroutine's resumption on
 * the event loop, so a running QCoreApplication is required.
 */
#include "supabase/keychain_session_store.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <qt6keychain/keychain.h>

#include <coroutine>
#include <memory>

namespace zelmo::supabase {
namespace {

// Shared by the awaiter and the job's handler, so a job finishing long after the time-out still
// finds valid memory.
struct JobOutcome {
    bool settled = false;
    bool timedOut = false;
    QKeychain::Error error = QKeychain::OtherError;
    QByteArray data;
    std::coroutine_handle<> waiter;
    std::shared_ptr<Timer> timer;

    // Resumes from the event loop rather than from inside the job's signal or the timer's callback.
    void settle(std::shared_ptr<JobOutcome> self) {
        // Set before the resumption is queued: if the other event arrives in between, it sees the
        // flag and cannot resume the coroutine twice.
        settled = true;
        QMetaObject::invokeMethod(QCoreApplication::instance(), [self] { self->waiter.resume(); }, Qt::QueuedConnection);
    }
};

// Starts `job` and waits for it to finish or for the time-out, whichever comes first. The job deletes
// itself when (if ever) it finishes, so abandoning a hung one is safe.
struct JobAwaiter {
    JobAwaiter(QKeychain::Job* job, Clock& clock, std::chrono::milliseconds timeout)
        : job(job), clock(clock), timeout(timeout) {}

    QKeychain::Job* job;
    Clock& clock;
    std::chrono::milliseconds timeout;
    std::shared_ptr<JobOutcome> outcome = std::make_shared<JobOutcome>();

    bool await_ready() const noexcept { return false; }

    void await_suspend(std::coroutine_handle<> handle) {
        outcome->waiter = handle;
        QObject::connect(job, &QKeychain::Job::finished, [outcome = outcome](QKeychain::Job* finished) {
            if (outcome->settled) {
                return;
            }
            outcome->error = finished->error();
            // The data must be copied now because the job deletes itself afterwards. Write and
            // delete jobs leave it empty.
            if (auto* read = qobject_cast<QKeychain::ReadPasswordJob*>(finished)) {
                outcome->data = read->binaryData();
            }
            outcome->settle(outcome);
        });
        // Weak: the outcome owns the timer.
        outcome->timer = clock.singleShot(timeout, [weak = std::weak_ptr<JobOutcome>(outcome)] {
            if (auto pending = weak.lock(); pending && !pending->settled) {
                pending->timedOut = true;
                pending->settle(pending);
            }
        });
        job->setAutoDelete(true);
        // Started last, once the handler, the timer and auto-deletion are all in place.
        job->start();
    }

    JobOutcome await_resume() {
        // A hung job's handler can keep the outcome alive indefinitely, so the timer is released
        // here and not left to the outcome's destructor.
        outcome->timer.reset();
        return *outcome;
    }
};

bool succeeded(const JobOutcome& outcome) {
    return !outcome.timedOut && outcome.error == QKeychain::NoError;
}

}  // namespace

KeychainSessionStore::KeychainSessionStore(QString service, QString key, Clock& clock, std::chrono::milliseconds timeout)
    : m_service(std::move(service)), m_key(std::move(key)), m_clock(clock), m_timeout(timeout) {}

// A missing entry, a keychain error and a time-out all give nullopt, so callers cannot tell them
// apart.
QCoro::Task<std::optional<QByteArray>> KeychainSessionStore::load() {
    auto* job = new QKeychain::ReadPasswordJob(m_service);
    job->setKey(m_key);
    JobAwaiter finished(job, m_clock, m_timeout);
    const JobOutcome outcome = co_await finished;
    if (!succeeded(outcome)) {
        co_return std::nullopt;
    }
    co_return outcome.data;
}

QCoro::Task<bool> KeychainSessionStore::save(QByteArray session) {
    auto* job = new QKeychain::WritePasswordJob(m_service);
    job->setKey(m_key);
    job->setBinaryData(session);
    JobAwaiter finished(job, m_clock, m_timeout);
    const JobOutcome outcome = co_await finished;
    co_return succeeded(outcome);
}

QCoro::Task<bool> KeychainSessionStore::clear() {
    auto* job = new QKeychain::DeletePasswordJob(m_service);
    job->setKey(m_key);
    JobAwaiter finished(job, m_clock, m_timeout);
    const JobOutcome outcome = co_await finished;
    // An entry that was already absent counts as cleared. After a time-out the error is still the
    // initial OtherError, so the result is false.
    co_return succeeded(outcome) || outcome.error == QKeychain::EntryNotFound;
}

}  // namespace zelmo::supabase
