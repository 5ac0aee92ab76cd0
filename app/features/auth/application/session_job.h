#pragma once

#include "core/notifications/action_reporter.h"
#include "features/auth/application/session_operation.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QObject>
#include <QString>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

namespace zelmo {

namespace state {
class ProviderContainer;
}

template <typename Job, typename... Args>
std::shared_ptr<Job> startSessionJob(state::ProviderContainer& container, ActionReporter reporter, Args&&... args);

// A user action that writes, as one job of the signed-in session (in KJob's shape): it runs its steps —
// the write, then what must follow it (the reads that show the change, a second write, a send) — to
// their end whatever happens to the page that started it, reports its progress where it has any, can be
// cancelled, and ends with a result. A sign-out lets it finish for a few seconds, then stops it (see
// SessionOperations). While the page lives it watches the job for its own UI only; once the page has
// gone, a failure goes to the reporter (the window, while it still shows the same session, and the log).
//
// A job is a subclass of SessionJobOf<T> whose run() awaits each step through step(), started with
// startSessionJob() and awaited by the page through whileAlive():
//   const auto job = startSessionJob<ContactSave>(m_container, ActionReporter(this), std::move(form));
//   const Contact saved = co_await whileAlive(this, job->result());
class SessionJob : public QObject {
    Q_OBJECT
public:
    enum class State { Running, Succeeded, Failed, Cancelled };

    ~SessionJob() override;

    // What the job does ("Saving the contact"), for notices and the log; never a secret.
    const QString& what() const { return m_what; }
    State state() const { return m_state; }
    bool isFinished() const { return m_state != State::Running; }
    // Why the job failed, as the person reads it; empty unless it failed.
    QString errorText() const;
    const std::exception_ptr& error() const { return m_error; }
    // Work done so far of `total()` (0 when the job has no measure of its progress).
    qint64 processed() const { return m_processed; }
    qint64 total() const { return m_total; }

    // Stops the job after the step in hand: it ends Cancelled, and what its finished steps wrote stays.
    void cancel();

signals:
    void progressed(qint64 processed, qint64 total);
    // The job has ended (state() says how).
    void finished();

protected:
    SessionJob(state::ProviderContainer& container, ActionReporter reporter, QString what);

    state::ProviderContainer& container() const { return m_container; }
    const ActionReporter& reporter() const { return m_reporter; }
    void setProgress(qint64 processed, qint64 total);
    // What must follow the job whether its steps went through or were refused (the reads that show the
    // rows as they now stand); nothing follows a cancelled or stopped job. Runs once, as the job ends.
    virtual void reread() {}

    // `task`, after which the job goes on only while it has not been cancelled or stopped:
    //   const Contact saved = co_await step(repository->save(form));
    template <typename T>
    detail::WhileAlive<T> step(QCoro::Task<T>&& task) const {
        return m_operation->step(std::move(task));
    }

    // Ends the job from its run() outcome (see SessionJobOf::drive).
    void succeed();
    void fail(std::exception_ptr error);
    void endStopped();

    // For result(): the job's failure thrown again, or OwnerGone once it was cancelled or stopped.
    void throwUnlessSucceeded() const;

private:
    state::ProviderContainer& m_container;
    ActionReporter m_reporter;
    QString m_what;
    std::shared_ptr<SessionOperation> m_operation;
    State m_state = State::Running;
    std::exception_ptr m_error;
    qint64 m_processed = 0;
    qint64 m_total = 0;
};

template <typename T>
class SessionJobOf : public SessionJob, public std::enable_shared_from_this<SessionJobOf<T>> {
public:
    using Result = T;

    // The job's result once it has ended: its value, its failure thrown again, or OwnerGone when it was
    // cancelled or stopped (nothing after the await runs then). Awaited by the page through whileAlive().
    QCoro::Task<T> result() { return resultOf(this->shared_from_this()); }

protected:
    using SessionJob::SessionJob;

    // The job's steps. Runs once, from start().
    virtual QCoro::Task<T> run() = 0;

private:
    template <typename Job, typename... Args>
    friend std::shared_ptr<Job> startSessionJob(state::ProviderContainer&, ActionReporter, Args&&...);

    void start() {
        // The job keeps itself until its steps have ended; nobody needs to hold it meanwhile.
        QCoro::Task<> driving = drive(this->shared_from_this());
        Q_UNUSED(driving);
    }

    static QCoro::Task<> drive(std::shared_ptr<SessionJobOf> self) {
        try {
            if constexpr (std::is_void_v<T>) {
                co_await self->step(self->run());
            } else {
                self->m_value.emplace(co_await self->step(self->run()));
            }
        } catch (const OwnerGone&) {
            self->endStopped();
            co_return;
        } catch (...) {
            self->reread();
            self->fail(std::current_exception());
            co_return;
        }
        self->reread();
        self->succeed();
    }

    static QCoro::Task<T> resultOf(std::shared_ptr<SessionJobOf> self) {
        if (!self->isFinished()) {
            co_await qCoro(self.get(), &SessionJob::finished);
        }
        self->throwUnlessSucceeded();
        if constexpr (!std::is_void_v<T>) {
            co_return *self->m_value;
        }
    }

    std::optional<std::conditional_t<std::is_void_v<T>, bool, T>> m_value;
};

// Makes `Job` (constructed from the container, the reporter and `args`) and starts its steps.
template <typename Job, typename... Args>
std::shared_ptr<Job> startSessionJob(state::ProviderContainer& container, ActionReporter reporter, Args&&... args) {
    auto job = std::make_shared<Job>(container, std::move(reporter), std::forward<Args>(args)...);
    static_cast<SessionJobOf<typename Job::Result>&>(*job).start();
    return job;
}

}  // namespace zelmo
