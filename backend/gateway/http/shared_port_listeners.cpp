#include "http/shared_port_listeners.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace zelmo::gateway {
namespace {

sockaddr_in loopback(quint16 port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

QString lastError() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

// A socket bound to the port without sharing it: fails when anything listens on the port (closed
// connections still waiting out their time on it do not count, as for any restarted server).
int exclusiveSocket(quint16 port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = loopback(port);
    const int on = 1;
    if (fd < 0) {
        return -1;
    }
    if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
        ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

}  // namespace

SharedPortListeners::~SharedPortListeners() {
    for (int fd : m_descriptors) {
        ::close(fd);
    }
}

QString SharedPortListeners::open(quint16 port, int count, int backlog) {
    // The probe finds the port free (or picks a free one) before the shared sockets take it.
    const int probe = exclusiveSocket(port);
    if (probe < 0) {
        return lastError();
    }
    sockaddr_in bound{};
    socklen_t length = sizeof bound;
    ::getsockname(probe, reinterpret_cast<sockaddr*>(&bound), &length);
    ::close(probe);
    m_port = ntohs(bound.sin_port);
    const sockaddr_in address = loopback(m_port);
    for (int i = 0; i < count; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) {
            return lastError();
        }
        m_descriptors.push_back(fd);
        const int on = 1;
        if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
            ::setsockopt(fd, SOL_SOCKET, SO_REUSEPORT, &on, sizeof on) != 0 ||
            ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, backlog) != 0) {
            return lastError();
        }
    }
    return {};
}

std::vector<int> SharedPortListeners::take() {
    return std::exchange(m_descriptors, {});
}

}  // namespace zelmo::gateway
