/*
 * Keeps a job's state and its place among the session's running operations, from construction to
 * one of three endings. Each ending sets the state, then ends the operation, and emits finished()
 * last, because result() resumes on that signal and reads the state and error.
 */
#include "features/auth/application/session_job.h"

#include "core/errors/app_failure.h"
#include "core/utils/async/owner_gone.h"
#include "features/auth/application/session_operations.h"

#include "state/provider_container.h"

namespace zelmo {

// `what` is already moved from when the operation starts, so m_operation reads m_what and must
// stay declared after it.
SessionJob::SessionJob(state::ProviderContainer& container, ActionReporter reporter, QString what)
    : m_container(container), m_reporter(std::move(reporter)), m_what(std::move(what)),
      m_operation(container.read(sessionOperationsProvider)->start(m_what)) {}

SessionJob::~SessionJob() = default;

QString SessionJob::errorText() const {
    return m_error ? AppFailure::from(m_error).message() : QString();
}

void SessionJob::cancel() {
    if (!isFinished()) {
        // The state stays Running until drive() receives OwnerGone and calls endStopped().
        m_operation->stop();
    }
}

void SessionJob::setProgress(qint64 processed, qint64 total) {
    m_processed = processed;
    m_total = total;
    emit progressed(processed, total);
}

void SessionJob::succeed() {
    m_state = State::Succeeded;
    m_operation->end(false);
    emit finished();
}

void SessionJob::fail(std::exception_ptr error) {
    m_state = State::Failed;
    m_error = std::move(error);
    m_operation->end(true);
    m_reporter.reportIfPageGone(m_error, m_what);
    emit finished();
}

void SessionJob::endStopped() {
    m_state = State::Cancelled;
    m_operation->end(false);
    emit finished();
}

void SessionJob::throwUnlessSucceeded() const {
    if (m_state == State::Failed) {
        std::rethrow_exception(m_error);
    }
    // Covers Cancelled as well as a job still running.
    if (m_state != State::Succeeded) {
        throw OwnerGone();
    }
}

}  // namespace zelmo
