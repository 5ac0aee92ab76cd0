/*
 * Keeps a batch open on the container from construction to destruction, also when an exception
 * unwinds.
 */
#include "state/update_batch.h"

#include "state/provider_container.h"

namespace zelmo::state {

UpdateBatch::UpdateBatch(ProviderContainer& container) : m_container(container) {
    m_container.beginBatch();
}

UpdateBatch::~UpdateBatch() {
    m_container.endBatch();
}

}  // namespace zelmo::state
