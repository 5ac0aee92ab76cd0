/*
 * Awaits a task to its end and turns a failure into one log line, written to the caller's log or,
 * without one, to the "zelmo.async" category.
 */
#include "core/utils/async/run_detached.h"

#include "core/utils/async/owner_gone.h"

#include <QLoggingCategory>

#include <exception>

namespace zelmo {
namespace {

Q_LOGGING_CATEGORY(lcDetached, "zelmo.async")

}  // namespace

// The arguments are taken by value because the coroutine may still need them after its caller has
// moved on.
QCoro::Task<> runDetached(QCoro::Task<> task, QString what, DetachedFailureLog log) {
    QString reason;
    // OwnerGone is itself a std::exception, so its handler must stand before the general one, or a
    // closed page would be logged as a failure.
    try {
        co_await std::move(task);
        co_return;
    } catch (const OwnerGone&) {
        co_return;  // work of a page that has gone: it stopped on purpose
    } catch (const std::exception& error) {
        reason = QString::fromUtf8(error.what());
    } catch (...) {
        reason = QStringLiteral("unknown failure");
    }
    const QString message = what + QStringLiteral(": ") + reason;
    if (log) {
        log(message);
    } else {
        qCWarning(lcDetached).noquote() << message;
    }
}

}  // namespace zelmo
