#pragma once

#include "features/auth/application/session_operation.h"

#include "base/clock.h"
#include "state/provider.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace zelmo {

// The user actions the signed-in session has running (see SessionOperation). They belong to that
// session: a sign-out lets them finish for a few seconds, telling the user so, then stops what is left
// and says which; a session that ends otherwise (refused by the backend, or another user signing in)
// stops them at once. Requests of a stopped action that are already under way end on their own;
// the session's backend client sends nothing more for it.
class SessionOperations : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kGrace{5};

    explicit SessionOperations(Clock& clock);
    ~SessionOperations() override;

    // Registers an action; it runs until the handle is dropped.
    std::shared_ptr<SessionOperation> start(QString what);
    // `work` (an action whose steps are its own) as an action of the session: a sign-out waits for it, and
    // once stopped whoever awaits it goes no further; the work ends by itself, and the session's backend
    // client sends nothing more for it once the session has ended.
    template <typename T>
    QCoro::Task<T> track(QString what, QCoro::Task<T> work) {
        return tracked(start(std::move(what)), std::move(work));
    }
    int running() const { return int(m_running.size()); }

    // For a sign-out: waits until the running actions have finished, at most kGrace (announcing
    // finishing() meanwhile), then stops the rest. Gives the message for the sign-in page that names what
    // failed meanwhile and what was stopped, or an empty one when everything went through.
    QCoro::Task<QString> settle();
    // The session has ended: stops every running action now, logging what was stopped.
    void stopAll();

    // "Finishing 2 actions…"
    static QString finishingNotice(int count);
    // "1 action failed: Sending the message. 1 action did not finish and was stopped: Saving the call
    // outcome."
    static QString settledNotice(const QStringList& failed, const QStringList& stopped);

signals:
    // The sign-out waits for `count` running actions.
    void finishing(int count);
    // Nothing is running any more, or the wait is over.
    void settled();

private:
    friend class SessionOperation;
    template <typename T>
    static QCoro::Task<T> tracked(std::shared_ptr<SessionOperation> started, QCoro::Task<T> work) {
        // A local, not the parameter: a failure unwinds it, which tells the registry the action failed.
        const std::shared_ptr<SessionOperation> operation = std::move(started);
        if constexpr (std::is_void_v<T>) {
            co_await operation->step(std::move(work));
        } else {
            co_return co_await operation->step(std::move(work));
        }
    }
    void finished(SessionOperation* operation, bool failed);
    // Stops every running action; gives what they were.
    QStringList stopRunning();

    Clock& m_clock;
    std::vector<SessionOperation*> m_running;
    // While a sign-out waits: the actions that failed meanwhile.
    std::optional<QStringList> m_failedWhileSettling;
};

// Global: the actions outlive the session's providers by the sign-out's wait, and the registry follows
// the session itself to stop what a session left running.
extern const state::Provider<std::shared_ptr<SessionOperations>> sessionOperationsProvider;

}  // namespace zelmo
