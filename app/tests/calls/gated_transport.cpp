/*
 * Sends requests on to a real network transport, counting the ones the predicate picks and parking
 * them while the gate is closed. A parked send() leaves its coroutine handle in m_waiting, and
 * open() takes those handles out and resumes them.
 */
#include "gated_transport.h"

#include <QTimer>

#include <algorithm>
#include <utility>

namespace zelmo::test {

GatedTransport::GatedTransport(std::function<bool(const supabase::HttpRequest&)> picks) : m_picks(std::move(picks)) {}

void GatedTransport::open() {
    m_closed = false;
    // The list is emptied before the timer fires, so a request that parks after this joins a fresh
    // list instead of the one being looped over.
    QTimer::singleShot(0, [waiting = std::exchange(m_waiting, {})] {
        for (const std::coroutine_handle<> request : waiting) {
            request.resume();
        }
    });
}

QCoro::Task<supabase::HttpResponse> GatedTransport::send(supabase::HttpRequest request) {
    if (!m_picks(request)) {
        co_return co_await m_network.send(std::move(request));
    }
    ++m_started;
    m_mostInFlight = std::max(m_mostInFlight, ++m_inFlight);
    if (m_closed) {
        co_await Wait{*this};
    }
    try {
        supabase::HttpResponse response = co_await m_network.send(std::move(request));
        --m_inFlight;
        co_return response;
    } catch (...) {
        --m_inFlight;
        throw;
    }
}

}  // namespace zelmo::test
