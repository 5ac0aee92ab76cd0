#pragma once

#include "state/provider_element.h"
#include "state/provider_subscription.h"

#include <concepts>
#include <exception>
#include <optional>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace zelmo::state {

// An element holding a state of type S. Builders set the state through setState; listeners hear about
// changes, and a new state equal to the old one (when S has operator==) notifies nobody.
template <class S>
class StateElement : public ProviderElement {
public:
    using ProviderElement::ProviderElement;

    // The state, built first if needed. Rethrows the error of a failed build.
    const S& state() {
        ensureFresh();
        if (m_error) {
            std::rethrow_exception(m_error);
        }
        if (!m_state) {
            throw std::logic_error("provider " + name().toStdString() + " has no state yet");
        }
        return *m_state;
    }
    // The state as it is, without building.
    const std::optional<S>& currentState() const { return m_state; }

    void setState(S next) {
        if (isDisposed()) {
            return;
        }
        if (isBuilding()) {
            m_state = std::move(next);  // listeners hear about it once the build ends
            return;
        }
        std::optional<S> previous = std::exchange(m_state, std::move(next));
        m_error = nullptr;
        if (isChange(previous, *m_state)) {
            const S current = *m_state;  // a listener may replace m_state while others still run
            notifyChanged(&previous, &current);
        }
    }

    // `callback` takes (const S& next) or (const std::optional<S>& previous, const S& next).
    template <class F>
    ProviderSubscription subscribe(F callback, bool fireImmediately) {
        ensureFresh();
        auto listener = [callback = std::move(callback)](const void* previous, const void* next) {
            const S& nextState = *static_cast<const S*>(next);
            if constexpr (std::is_invocable_v<const F&, const S&>) {
                callback(nextState);
            } else {
                callback(*static_cast<const std::optional<S>*>(previous), nextState);
            }
        };
        if (fireImmediately && m_state && !m_error) {
            const std::optional<S> none;
            const S current = *m_state;
            listener(&none, &current);
        }
        return ProviderSubscription(weak_from_this(), addListener(std::move(listener)));
    }

protected:
    // Runs the provider's builder, which calls setState (possibly later, for asynchronous kinds).
    virtual void buildState(Ref& ref, BuildReason reason) = 0;

private:
    static bool isChange(const std::optional<S>& previous, const S& next) {
        if constexpr (std::equality_comparable<S>) {
            return !previous || !(*previous == next);
        } else {
            return true;
        }
    }

    void performBuild(Ref& ref, BuildReason reason) final {
        m_beforeBuild = m_state;
        m_hadErrorBeforeBuild = m_error != nullptr;
        m_error = nullptr;
        try {
            buildState(ref, reason);
        } catch (...) {
            m_error = std::current_exception();
            m_state.reset();
        }
    }

    void finishBuild() final {
        const std::optional<S> previous = std::exchange(m_beforeBuild, std::nullopt);
        if (m_error) {
            notifyChanged(&previous, nullptr);
        } else if (m_state && (m_hadErrorBeforeBuild || identityChanged() || isChange(previous, *m_state))) {
            const S current = *m_state;
            notifyChanged(&previous, &current);
        }
    }

    std::optional<S> m_state;
    std::exception_ptr m_error;  // of the last build
    std::optional<S> m_beforeBuild;
    bool m_hadErrorBeforeBuild = false;
};

}  // namespace zelmo::state
