/*
 * Gives a notifier the Ref of its provider's current build, and throws std::logic_error once that
 * build has ended.
 */
#include "state/notifier_base.h"

#include "state/ref.h"

#include <stdexcept>

namespace zelmo::state {

NotifierBase::~NotifierBase() = default;

bool NotifierBase::isMounted() const {
    return m_ref && m_ref->isMounted();
}

Ref& NotifierBase::ref() const {
    if (!isMounted()) {
        throw std::logic_error("notifier used after its provider was disposed");
    }
    return *m_ref;
}

}  // namespace zelmo::state
