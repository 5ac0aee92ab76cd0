/*
 * Queues failures per path or route pattern and hands them out one at a time, first in, first out.
 * No queue in the map is ever empty, which take() relies on when it calls front().
 */
#include "telephony_sim/provider/scripted_failures.h"

#include "provider/route_pattern.h"

#include <algorithm>

namespace zelmo::telsim {

void ScriptedFailures::script(const QString& path, int count, Failure failure) {
    std::deque<Failure>& queue = m_pending[path];
    // A negative count adds nothing, like 0; failures queued earlier for the path stay.
    queue.insert(queue.end(), static_cast<std::size_t>(std::max(count, 0)), failure);
    if (queue.empty()) {
        m_pending.erase(path);
    }
}

std::optional<ScriptedFailures::Failure> ScriptedFailures::take(const QString& path) {
    auto found = m_pending.find(path);
    // Runs only when no key equals the path, so an exact key goes before a pattern such as
    // "/v2/calls/:id".
    for (auto it = m_pending.begin(); found == m_pending.end() && it != m_pending.end(); ++it) {
        if (RoutePattern(it->first).match(path)) {
            found = it;
        }
    }
    if (found == m_pending.end()) {
        return std::nullopt;
    }
    Failure failure = found->second.front();
    found->second.pop_front();
    if (found->second.empty()) {
        m_pending.erase(found);
    }
    return failure;
}

}  // namespace zelmo::telsim
