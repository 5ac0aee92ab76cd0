#pragma once

#include "base/clock.h"
#include "features/auth/domain/profile.h"
#include "features/softphone/domain/softphone_state.h"

#include "state/notifier_base.h"

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace zelmo {

class SessionController;
class SoftphoneRepository;

// What the parts of the softphone share: the one SoftphoneState they publish, the clock, the signed-in
// agent and the backend. The softphone controller provides it and outlives every part.
class SoftphoneHost {
public:
    virtual ~SoftphoneHost() = default;

    virtual const SoftphoneState& state() const = 0;
    // Nothing once the softphone is disposed.
    virtual void update(const SoftphoneState::Changes& changes) = 0;
    // False once the softphone is disposed: work resumed after an await stops there.
    virtual bool isLive() const = 0;
    // Held across the awaits of a coroutine so that the softphone outlives it.
    virtual std::shared_ptr<const state::NotifierBase> hold() const = 0;
    virtual Clock& clock() const = 0;
    // None when nobody is signed in or the softphone is disposed.
    virtual std::optional<Profile> profile() = 0;
    virtual std::shared_ptr<SoftphoneRepository> repository() = 0;
    // The session whose presence a call changes; none once the softphone is disposed.
    virtual SessionController* session() = 0;
    // Runs `work` on the event loop, after the current callback; dropped with the softphone.
    virtual void later(std::function<void()> work) = 0;

    // Changes the call shown while it is up, stamping its end when the change finishes it; nothing once
    // it is finished.
    void updateCall(const ActiveCall::Changes& change) {
        const std::optional<ActiveCall>& call = state().call();
        if (call && call->isUp()) {
            const ActiveCall next = call->copyWith(change);
            update({.call = next.isUp() ? next : next.copyWith({.endedAt = clock().now().toLocalTime()})});
        }
    }

    // Wraps a callback handed to the telephony client, a call, a timer or a watch: it does nothing once
    // the softphone is gone or disposed.
    template <class F>
    auto guarded(F work) const {
        return [weak = std::weak_ptr<const state::NotifierBase>(hold()), work = std::move(work)](auto&&... args) {
            const std::shared_ptr<const state::NotifierBase> self = weak.lock();
            if (self && self->isMounted()) {
                work(std::forward<decltype(args)>(args)...);
            }
        };
    }
};

}  // namespace zelmo
