#include "features/auth/application/session_operation.h"

#include "features/auth/application/session_operations.h"

#include <exception>
#include <utility>

namespace zelmo {

SessionOperation::SessionOperation(SessionOperations& registry, QString what)
    : m_what(std::move(what)), m_registry(&registry) {}

SessionOperation::~SessionOperation() {
    // Dropped while an exception unwinds the action: it failed (a stopped action ends otherwise).
    end(std::uncaught_exceptions() > 0);
}

void SessionOperation::end(bool failed) {
    if (const QPointer<SessionOperations> registry = std::exchange(m_registry, nullptr)) {
        registry->finished(this, failed);
    }
}

}  // namespace zelmo
