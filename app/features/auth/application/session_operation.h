#pragma once

#include "core/utils/async/while_alive.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <utility>

namespace zelmo {

class SessionOperations;

// One running user action of the signed-in session, from SessionOperations::start() until the handle is
// dropped. The action awaits each of its steps through step(): once the action has been stopped (its
// session ended before it did), it goes no further than the step in hand, whose awaiter ends it with
// OwnerGone, the end of work that stopped on purpose.
class SessionOperation {
public:
    SessionOperation(SessionOperations& registry, QString what);
    ~SessionOperation();
    SessionOperation(const SessionOperation&) = delete;
    SessionOperation& operator=(const SessionOperation&) = delete;

    // What the action does, for the notices and the log ("Saving the call outcome"); never a secret.
    const QString& what() const { return m_what; }
    bool stopped() const { return !m_lifeline; }

    // `task`, after which the action goes on only while it has not been stopped.
    //   co_await operation->step(repository->save(row));
    template <typename T>
    detail::WhileAlive<T> step(QCoro::Task<T>&& task) const {
        return whileAlive(m_lifeline.get(), std::move(task));
    }

    // For a holder that outlives the action (a SessionJob): the action has ended, `failed` or not.
    void end(bool failed);
    // Stops the action: it goes no further than the step in hand.
    void stop() { m_lifeline.reset(); }

private:
    friend class SessionOperations;

    QString m_what;
    std::unique_ptr<QObject> m_lifeline = std::make_unique<QObject>();
    QPointer<SessionOperations> m_registry;
};

}  // namespace zelmo
