#pragma once

#include <atomic>

namespace zelmo::gateway {

// Whether the client that sent a request is still connected: marked by the thread serving its
// connection when the client goes, read wherever the request waits to be answered.
class ClientPresence {
public:
    bool gone() const { return m_gone.load(std::memory_order_relaxed); }
    void markGone() { m_gone.store(true, std::memory_order_relaxed); }

private:
    std::atomic_bool m_gone{false};
};

}  // namespace zelmo::gateway
