/*
 * Counts what each user holds against one limit, and forgets a user whose count is back at zero.
 */
#include "realtime/channel_quota.h"

namespace zelmo::gateway {

bool ChannelQuota::take(const QString& userId) {
    const auto held = m_held.find(userId);
    if (held != m_held.end() && *held >= m_perUser) {
        return false;
    }
    ++m_held[userId];
    return true;
}

void ChannelQuota::give(const QString& userId) {
    const auto held = m_held.find(userId);
    if (held != m_held.end() && --*held <= 0) {
        m_held.erase(held);
    }
}

}  // namespace zelmo::gateway
