#pragma once

#include "supabase/subscription.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace zelmo::supabase {

// A broadcast of values that remembers the latest one: a new listener is handed it at once, then every
// later value. Listeners may subscribe or cancel from inside a callback.
template <typename T>
class EventStream {
public:
    using Listener = std::function<void(const T&)>;

    Subscription subscribe(Listener listener) {
        const std::uint64_t id = m_state->nextId++;
        m_state->listeners.emplace(id, std::make_shared<Listener>(std::move(listener)));
        if (m_state->latest) {
            const T latest = *m_state->latest;
            (*m_state->listeners.at(id))(latest);
        }
        return Subscription([weak = std::weak_ptr<State>(m_state), id] {
            if (auto state = weak.lock()) {
                state->listeners.erase(id);
            }
        });
    }

    void publish(const T& value) {
        m_state->latest = value;
        const auto state = m_state;  // a listener may destroy the stream's owner
        std::vector<std::pair<std::uint64_t, std::shared_ptr<Listener>>> snapshot(state->listeners.begin(),
                                                                                  state->listeners.end());
        for (const auto& [id, listener] : snapshot) {
            if (state->listeners.count(id)) {
                (*listener)(value);
            }
        }
    }

private:
    struct State {
        std::map<std::uint64_t, std::shared_ptr<Listener>> listeners;
        std::uint64_t nextId = 0;
        std::optional<T> latest;
    };
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

}  // namespace zelmo::supabase
