/*
 * Keeps the session and the code verifier in two independent members, so clearing one leaves the
 * other. Nothing here awaits, and the saves and clears report success; loading after a clear gives
 * nullopt.
 */
#include "supabase/memory_session_store.h"

namespace zelmo::supabase {

QCoro::Task<std::optional<QByteArray>> MemorySessionStore::load() {
    co_return m_value;
}

QCoro::Task<bool> MemorySessionStore::save(QByteArray session) {
    m_value = std::move(session);
    co_return true;
}

QCoro::Task<bool> MemorySessionStore::clear() {
    m_value.reset();
    co_return true;
}

QCoro::Task<std::optional<QByteArray>> MemorySessionStore::loadCodeVerifier() {
    co_return m_codeVerifier;
}

QCoro::Task<bool> MemorySessionStore::saveCodeVerifier(QByteArray verifier) {
    m_codeVerifier = std::move(verifier);
    co_return true;
}

QCoro::Task<bool> MemorySessionStore::clearCodeVerifier() {
    m_codeVerifier.reset();
    co_return true;
}

}  // namespace zelmo::supabase
