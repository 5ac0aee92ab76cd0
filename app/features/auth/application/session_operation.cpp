#include "features/auth/application/session_operation.h"

#include "features/auth/application/session_operations.h"

#include <exception>

namespace zelmo {

SessionOperation::SessionOperation(SessionOperations& registry, QString what)
    : m_what(std::move(what)), m_registry(&registry) {}

SessionOperation::~SessionOperation() {
    // Dropped while an exception unwinds the action: it failed (a stopped action ends otherwise).
    if (m_registry) {
        m_registry->finished(this, std::uncaught_exceptions() > 0);
    }
}

}  // namespace zelmo
