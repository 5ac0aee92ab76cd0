#include "features/auth/application/session_operation.h"

#include "features/auth/application/session_operations.h"

namespace zelmo {

SessionOperation::SessionOperation(SessionOperations& registry, QString what)
    : m_what(std::move(what)), m_registry(&registry) {}

SessionOperation::~SessionOperation() {
    if (m_registry) {
        m_registry->finished(this);
    }
}

}  // namespace zelmo
