#pragma once

namespace zelmo::state {

class ProviderContainer;

// Groups state changes: stale listened providers are rebuilt, and unused auto-dispose providers disposed,
// once the outermost batch ends. Every container operation opens one; open one yourself to change several
// providers so that their dependents rebuild once.
class UpdateBatch {
public:
    explicit UpdateBatch(ProviderContainer& container);
    ~UpdateBatch();
    UpdateBatch(const UpdateBatch&) = delete;
    UpdateBatch& operator=(const UpdateBatch&) = delete;

private:
    ProviderContainer& m_container;
};

}  // namespace zelmo::state
