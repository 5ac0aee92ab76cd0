#include "telephony_sim/provider/demo_live_calls.h"

#include "telephony_sim/provider/recording_library.h"

namespace zelmo::telsim {

bool DemoLiveCalls::open(const QString& callControlId, Json details) {
    // Call-control ids follow the same rules as recording ids: they end up in URL paths.
    if (!RecordingLibrary::validId(callControlId)) {
        return false;
    }
    m_calls[callControlId] = Call{std::move(details), m_clock.now(), std::nullopt};
    return true;
}

DemoLiveCalls::Ending DemoLiveCalls::end(const QString& callControlId) {
    const auto found = m_calls.find(callControlId);
    if (found == m_calls.end()) {
        return Ending::unknown;
    }
    if (found->second.endedAt) {
        return Ending::alreadyEnded;
    }
    found->second.endedAt = m_clock.now();
    return Ending::ended;
}

}  // namespace zelmo::telsim
