/*
 * Keeps the list of running user actions so that a sign-out can wait for them and then stop the
 * rest. start() hands out the owning handle and lists a plain pointer to it; when the handle ends,
 * finished() takes it off the list. settle() waits on the settled() signal, which comes from the
 * last action ending, the deadline or the destructor, and returns the text for the sign-in page.
 * The provider also stops everything when the profile's user id changes.
 */
#include "features/auth/application/session_operations.h"

#include "features/auth/application/session_controller.h"
#include "shared/providers/ui_clock_provider.h"

#include <QCoroSignal>
#include <QLoggingCategory>
#include <QMetaObject>

#include <algorithm>
#include <utility>

namespace zelmo {
namespace {

Q_LOGGING_CATEGORY(lcSessionOperations, "zelmo.actions")

std::optional<QString> ownerIdOf(const std::optional<Profile>& profile) {
    return profile ? std::optional(profile->id()) : std::nullopt;
}

// The actions not stopped yet: a stopped one lingers until the step in hand comes back, and that is no
// longer anyone's to wait for.
int unstoppedAmong(const std::vector<SessionOperation*>& running) {
    return int(std::count_if(running.begin(), running.end(), [](const SessionOperation* operation) { return !operation->stopped(); }));
}

}  // namespace

SessionOperations::SessionOperations(Clock& clock) : m_clock(clock) {}

SessionOperations::~SessionOperations() {
    stopRunning();
    emit settled();  // a sign-out still waiting goes on
}

std::shared_ptr<SessionOperation> SessionOperations::start(QString what) {
    auto operation = std::make_shared<SessionOperation>(*this, std::move(what));
    // The list does not own the action: the handle's end() or destructor removes this pointer
    // through finished(), before it can dangle.
    m_running.push_back(operation.get());
    return operation;
}

void SessionOperations::finished(SessionOperation* operation, bool failed) {
    // The list of failures exists only while settle() waits. An action that was stopped first is
    // not counted as failed, as stopRunning() has named it already.
    if (failed && !operation->stopped() && m_failedWhileSettling) {
        m_failedWhileSettling->append(operation->what());
    }
    std::erase(m_running, operation);
    if (unstoppedAmong(m_running) == 0) {
        // Once the action's outcome has reached its page or window: the handle goes before that.
        QMetaObject::invokeMethod(this, [this] {
            // Counted again because an action may have started since this call was queued: with 0
            // then and 1 now, the wait goes on.
            if (unstoppedAmong(m_running) == 0) {
                emit settled();
            }
        }, Qt::QueuedConnection);
    }
}

QStringList SessionOperations::stopRunning() {
    QStringList whats;
    for (SessionOperation* operation : m_running) {
        // A stopped action stays listed until its handle ends, so without this check a second call
        // would name it again.
        if (!operation->stopped()) {
            whats << operation->what();
            operation->stop();
        }
    }
    return whats;
}

QCoro::Task<QString> SessionOperations::settle() {
    const int unstopped = unstoppedAmong(m_running);
    if (unstopped == 0) {
        // The empty text makes signOut() show the sign-in page without a message.
        co_return QString();
    }
    emit finishing(unstopped);
    // Must be set before the wait, or finished() would record no failures; the exchange after the
    // wait takes the list and ends the recording.
    m_failedWhileSettling.emplace();
    // The deadline emits the same signal as the last action ending, so one await serves both. The
    // timer is held here for the length of the wait.
    const std::unique_ptr<Timer> deadline = m_clock.singleShot(kGrace, [this] { emit settled(); });
    auto settling = qCoro(this, &SessionOperations::settled);
    co_await whileAlive(this, std::move(settling));
    const QStringList failed = *std::exchange(m_failedWhileSettling, std::nullopt);
    const QStringList stopped = stopRunning();
    if (!stopped.isEmpty()) {
        qCInfo(lcSessionOperations).noquote() << "Stopped at sign-out:" << stopped.join(QStringLiteral("; "));
    }
    co_return settledNotice(failed, stopped);
}

void SessionOperations::stopAll() {
    // Unlike settle(), this neither waits nor produces a text for the user: the names go to the
    // log alone.
    const QStringList stopped = stopRunning();
    if (!stopped.isEmpty()) {
        qCWarning(lcSessionOperations).noquote() << "Stopped with the end of their session:" << stopped.join(QStringLiteral("; "));
    }
}

QString SessionOperations::finishingNotice(int count) {
    return count == 1 ? QStringLiteral("Finishing 1 action…") : QStringLiteral("Finishing %1 actions…").arg(count);
}

// With one failed action A and one stopped action B the text is "1 action failed: A. 1 action did
// not finish and was stopped: B."; with both lists empty it is empty.
QString SessionOperations::settledNotice(const QStringList& failed, const QStringList& stopped) {
    QStringList sentences;
    if (!failed.isEmpty()) {
        const QString head = failed.size() == 1 ? QStringLiteral("1 action failed")
                                                : QStringLiteral("%1 actions failed").arg(failed.size());
        sentences << head + QStringLiteral(": ") + failed.join(QStringLiteral("; ")) + QLatin1Char('.');
    }
    if (!stopped.isEmpty()) {
        const QString head = stopped.size() == 1
                                 ? QStringLiteral("1 action did not finish and was stopped")
                                 : QStringLiteral("%1 actions did not finish and were stopped").arg(stopped.size());
        sentences << head + QStringLiteral(": ") + stopped.join(QStringLiteral("; ")) + QLatin1Char('.');
    }
    return sentences.join(QLatin1Char(' '));
}

const state::Provider<std::shared_ptr<SessionOperations>> sessionOperationsProvider{
    "sessionOperations",
    [](state::Ref& ref) {
        auto operations = std::make_shared<SessionOperations>(*ref.read(uiClockProvider));
        // Whoever signs in next, or a session refused meanwhile, finds nothing of the last one running.
        auto owner = std::make_shared<std::optional<QString>>(ownerIdOf(ref.read(currentProfileProvider)));
        // The listener holds the registry weakly so as not to keep it alive, and shares `owner` to
        // remember the last user id from one call to the next.
        ref.listen(currentProfileProvider, [weak = std::weak_ptr(operations), owner](const std::optional<Profile>& profile) {
            const std::optional<QString> previous = std::exchange(*owner, ownerIdOf(profile));
            const auto live = weak.lock();
            // A new presence or name for the same user leaves the id equal and stops nothing;
            // going from a user to none, from none to a user, or from one user to another stops
            // all.
            if (live && previous != *owner) {
                live->stopAll();
            }
        });
        return operations;
    },
    state::global};

}  // namespace zelmo
