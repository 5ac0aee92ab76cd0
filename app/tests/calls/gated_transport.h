#pragma once

#include "base/clock.h"
#include "supabase/http_transport.h"
#include "supabase/network_transport.h"

#include <coroutine>
#include <functional>
#include <vector>

namespace zelmo::test {

// The real network, with a gate in front of the requests a test picks: while the gate is closed
// they wait (already counted as in flight) until it opens. Counts the picked requests and the most
// that were in flight at once.
class GatedTransport final : public supabase::HttpTransport {
public:
    explicit GatedTransport(std::function<bool(const supabase::HttpRequest&)> picks);

    QCoro::Task<supabase::HttpResponse> send(supabase::HttpRequest request) override;

    void close() { m_closed = true; }
    // Lets the waiting requests go on, from the event loop.
    void open();

    int started() const { return m_started; }
    int inFlight() const { return m_inFlight; }
    int mostInFlight() const { return m_mostInFlight; }

private:
    // Suspends a request while the gate is closed.
    struct Wait {
        GatedTransport& gate;
        bool await_ready() const noexcept { return !gate.m_closed; }
        void await_suspend(std::coroutine_handle<> waiting) { gate.m_waiting.push_back(waiting); }
        void await_resume() const noexcept {}
    };

    std::function<bool(const supabase::HttpRequest&)> m_picks;
    supabase::NetworkTransport m_network{Clock::system()};
    std::vector<std::coroutine_handle<>> m_waiting;
    bool m_closed = false;
    int m_started = 0;
    int m_inFlight = 0;
    int m_mostInFlight = 0;
};

}  // namespace zelmo::test
