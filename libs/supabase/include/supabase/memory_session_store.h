/*
 * Holds the session bytes and the code verifier in two separate optionals, which plain accessors
 * expose without awaiting a coroutine.
 */
#pragma once

#include "supabase/session_store.h"

namespace zelmo::supabase {

// Process memory only: for tests, and for runs that must not persist a session.
class MemorySessionStore final : public SessionStore {
public:
    MemorySessionStore() = default;
    // Seeds the session only, leaving the verifier unset; an empty array still counts as a stored
    // value, not as none.
    explicit MemorySessionStore(QByteArray initial) : m_value(std::move(initial)) {}

    QCoro::Task<std::optional<QByteArray>> load() override;
    QCoro::Task<bool> save(QByteArray session) override;
    QCoro::Task<bool> clear() override;
    QCoro::Task<std::optional<QByteArray>> loadCodeVerifier() override;
    QCoro::Task<bool> saveCodeVerifier(QByteArray verifier) override;
    QCoro::Task<bool> clearCodeVerifier() override;

    // The reference points into the store, so it must not outlive it.
    const std::optional<QByteArray>& value() const { return m_value; }
    const std::optional<QByteArray>& codeVerifier() const { return m_codeVerifier; }

private:
    std::optional<QByteArray> m_value;
    std::optional<QByteArray> m_codeVerifier;
};

}  // namespace zelmo::supabase
