/*
 * Keeps the latest unsent byte count of each session together with running sums per owner and
 * overall. When a sum passes its limit, note() names one session, and closing it is left to the
 * caller.
 */
#include "realtime/realtime_backlog.h"

namespace zelmo::gateway {

RealtimeSession* RealtimeBacklog::note(RealtimeSession* session, const QString& owner, qint64 bytes) {
    // The count is a level, not an increment: taking the old figure out first keeps repeated notes
    // from adding up.
    forget(session);
    if (bytes <= 0) {
        return nullptr;
    }
    m_entries[session] = Entry{owner, bytes};
    const qint64 owned = m_byOwner[owner] += bytes;
    m_sum += bytes;
    if (owned > m_perOwner) {
        return furthestBehind(&owner);
    }
    return m_sum > m_total ? furthestBehind(nullptr) : nullptr;
}

void RealtimeBacklog::forget(RealtimeSession* session) {
    const auto entry = m_entries.find(session);
    if (entry == m_entries.end()) {
        return;
    }
    // Uses the owner stored with the entry, as the session may count under another one by now.
    const auto owned = m_byOwner.find(entry->second.owner);
    if ((*owned -= entry->second.bytes) <= 0) {
        m_byOwner.erase(owned);
    }
    m_sum -= entry->second.bytes;
    m_entries.erase(entry);
}

RealtimeSession* RealtimeBacklog::furthestBehind(const QString* owner) const {
    RealtimeSession* furthest = nullptr;
    qint64 most = 0;
    for (const auto& [session, entry] : m_entries) {
        if (entry.bytes > most && (owner == nullptr || entry.owner == *owner)) {
            most = entry.bytes;
            furthest = session;
        }
    }
    return furthest;
}

}  // namespace zelmo::gateway
