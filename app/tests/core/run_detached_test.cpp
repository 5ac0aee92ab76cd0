/*
 * Checks that runDetached keeps a task's exception from its caller and reports it as the work's
 * name, a colon and the reason. One test hands it a log function, the other leaves it out and
 * catches the Qt warning through a message handler of its own.
 */
#include "core/utils/async/run_detached.h"

#include <QtGlobal>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace zelmo;

namespace {

QCoro::Task<> succeeding() { co_return; }
// The co_return after the throw is never reached, but it makes this a coroutine: the exception is
// kept in the task. Without it the throw would happen at the call, before runDetached had anything
// to run.
QCoro::Task<> failingWith(std::exception_ptr error) {
    std::rethrow_exception(error);
    co_return;
}

// A Qt message handler is a plain function pointer and cannot capture, so it finds the test's list
// through this pointer.
QStringList* g_warnings = nullptr;

void recordWarning(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (g_warnings && type == QtWarningMsg) {
        g_warnings->append(message);
    }
}

}  // namespace

TEST(RunDetachedTest, EveryFailureIsLoggedUnderTheWorksNameAndNeverReachesTheCaller) {
    const struct {
        const char* name;
        std::exception_ptr error;
        QString logged;
    } cases[] = {
        {"a standard failure", std::make_exception_ptr(std::runtime_error("socket closed")), "Closing the notice: socket closed"},
        {"any other thrown object", std::make_exception_ptr(42), "Closing the notice: unknown failure"},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        QStringList logged;
        QCoro::Task<> run = runDetached(failingWith(test.error), QStringLiteral("Closing the notice"),
                                        [&logged](const QString& message) { logged << message; });
        // Checked without running an event loop: the failing task never suspends, so its failure
        // is logged before runDetached returns.
        EXPECT_EQ(logged, QStringList{test.logged});
    }
}

TEST(RunDetachedTest, WithoutALogTheFailureIsAWarningAndSuccessLogsNothing) {
    QStringList warnings;
    g_warnings = &warnings;
    const QtMessageHandler previous = qInstallMessageHandler(recordWarning);
    runDetached(succeeding(), QStringLiteral("Ringing"));
    runDetached(failingWith(std::make_exception_ptr(std::runtime_error("no device"))), QStringLiteral("Ringing"));
    // The old handler returns before the local list goes out of scope, so later warnings cannot
    // reach it.
    qInstallMessageHandler(previous);
    g_warnings = nullptr;
    EXPECT_EQ(warnings, QStringList{QStringLiteral("Ringing: no device")});
}
