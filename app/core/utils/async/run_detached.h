#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>

namespace zelmo {

// Where the failure of work nobody waits for is written; by default the application's warning log.
using DetachedFailureLog = std::function<void(const QString& message)>;

// Runs `task` to its end for work nobody needs the outcome of (fire and forget, or awaited only to know it
// is over). Whatever it throws is caught and logged as "<what>: <reason>", so that no failure is lost;
// `what` names the work and never holds a secret. The returned task never throws.
//   runDetached(repository->markSeen(id), QStringLiteral("Marking the message seen"));
QCoro::Task<> runDetached(QCoro::Task<> task, QString what, DetachedFailureLog log = {});

}  // namespace zelmo
