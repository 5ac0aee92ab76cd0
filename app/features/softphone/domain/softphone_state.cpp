/*
 * Derives a new softphone state from an old one and a set of changes, leaving the old one
 * untouched.
 */
#include "features/softphone/domain/softphone_state.h"

namespace zelmo {
namespace {

// An absent `given` means "keep", so emptying a field takes the flag: current "A" with given "B"
// yields "B", but nothing when `clear` is set.
template <class T>
std::optional<T> merged(const std::optional<T>& current, const std::optional<T>& given, bool clear) {
    if (clear) {
        return std::nullopt;
    }
    return given ? given : current;
}

}  // namespace

SoftphoneState SoftphoneState::copyWith(const Changes& changes) const {
    Fields next = m;
    next.status = changes.status.value_or(m.status);
    next.errorMessage = merged(m.errorMessage, changes.errorMessage, changes.clearError);
    next.call = merged(m.call, changes.call, changes.clearCall);
    next.incoming = merged(m.incoming, changes.incoming, changes.clearIncoming);
    next.callerIdNumber = merged(m.callerIdNumber, changes.callerIdNumber, changes.clearCallerId);
    next.canReceiveInbound = changes.canReceiveInbound.value_or(m.canReceiveInbound);
    // This optional field has no clear flag: a copy can replace the expiry but not empty it.
    next.tokenExpiresAt = merged(m.tokenExpiresAt, changes.tokenExpiresAt, false);
    next.noiseCancellation = changes.noiseCancellation.value_or(m.noiseCancellation);
    next.echoCancellation = changes.echoCancellation.value_or(m.echoCancellation);
    next.autoGainControl = changes.autoGainControl.value_or(m.autoGainControl);
    next.speakerphoneEnabled = changes.speakerphoneEnabled.value_or(m.speakerphoneEnabled);
    return SoftphoneState(std::move(next));
}

}  // namespace zelmo
