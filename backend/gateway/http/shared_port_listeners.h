#pragma once

#include <QString>

#include <vector>

namespace zelmo::gateway {

// Listening sockets on one loopback port, one for each thread that serves HTTP: the kernel spreads
// new connections over them (SO_REUSEPORT), so every thread accepts and serves its own. A port that
// anything already listens on is refused, as a single listener would be: another process may not
// share the port by accident.
class SharedPortListeners {
public:
    SharedPortListeners() = default;
    ~SharedPortListeners();
    SharedPortListeners(const SharedPortListeners&) = delete;
    SharedPortListeners& operator=(const SharedPortListeners&) = delete;

    // Opens `count` listeners on `port` (0: a free one). Returns an error text, or an empty string.
    QString open(quint16 port, int count, int backlog);
    quint16 port() const { return m_port; }
    // Hands the listening descriptors over; the caller closes them from then on.
    std::vector<int> take();

private:
    std::vector<int> m_descriptors;
    quint16 m_port = 0;
};

}  // namespace zelmo::gateway
