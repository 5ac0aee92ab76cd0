#include "gated_transport.h"

#include <QCoroSignal>

#include <algorithm>

namespace zelmo::test {

GatedTransport::GatedTransport(std::function<bool(const supabase::HttpRequest&)> picks) : m_picks(std::move(picks)) {
    m_opened.setSingleShot(true);
    m_opened.setInterval(0);
}

void GatedTransport::open() {
    m_closed = false;
    m_opened.start();
}

QCoro::Task<supabase::HttpResponse> GatedTransport::send(supabase::HttpRequest request) {
    if (!m_picks(request)) {
        co_return co_await m_network.send(std::move(request));
    }
    ++m_started;
    m_mostInFlight = std::max(m_mostInFlight, ++m_inFlight);
    if (m_closed) {
        co_await qCoro(&m_opened, &QTimer::timeout);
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
