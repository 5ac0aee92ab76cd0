/*
 * Keeps one count per address behind a mutex; a take that returned true is paid back with one
 * give, a refused one with none.
 */
#include "http/address_quota.h"

namespace zelmo::gateway {

bool AddressQuota::take(const QString& address) {
    QMutexLocker lock(&m_mutex);
    const auto held = m_open.constFind(address);
    if (held != m_open.constEnd() && *held >= m_perAddress) {
        return false;
    }
    ++m_open[address];
    return true;
}

void AddressQuota::give(const QString& address) {
    QMutexLocker lock(&m_mutex);
    const auto found = m_open.find(address);
    // The entry goes with its last connection, so closed addresses take no memory.
    if (found != m_open.end() && --*found <= 0) {
        m_open.erase(found);
    }
}

int AddressQuota::open(const QString& address) const {
    QMutexLocker lock(&m_mutex);
    return m_open.value(address);
}

}  // namespace zelmo::gateway
