/*
 * Counts what each key holds under one mutex; a take that would pass the per-key limit changes
 * nothing.
 */
#include "http/keyed_quota.h"

namespace zelmo::gateway {

bool KeyedQuota::take(const QString& key, int count) {
    QMutexLocker lock(&m_mutex);
    const auto held = m_held.constFind(key);
    if ((held != m_held.constEnd() ? *held : 0) + count > m_perKey) {
        return false;
    }
    m_held[key] += count;
    return true;
}

void KeyedQuota::give(const QString& key, int count) {
    QMutexLocker lock(&m_mutex);
    const auto held = m_held.find(key);
    // An entry that falls to zero is erased, so addresses long gone take no memory; an unknown key
    // is ignored.
    if (held != m_held.end() && (*held -= count) <= 0) {
        m_held.erase(held);
    }
}

int KeyedQuota::held(const QString& key) const {
    QMutexLocker lock(&m_mutex);
    return m_held.value(key);
}

}  // namespace zelmo::gateway
