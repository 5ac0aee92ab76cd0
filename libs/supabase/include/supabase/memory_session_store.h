#pragma once

#include "supabase/session_store.h"

namespace zelmo::supabase {

// Process memory only: for tests, and for runs that must not persist a session.
class MemorySessionStore final : public SessionStore {
public:
    MemorySessionStore() = default;
    explicit MemorySessionStore(QByteArray initial) : m_value(std::move(initial)) {}

    QCoro::Task<std::optional<QByteArray>> load() override;
    QCoro::Task<bool> save(QByteArray session) override;
    QCoro::Task<bool> clear() override;

    const std::optional<QByteArray>& value() const { return m_value; }

private:
    std::optional<QByteArray> m_value;
};

}  // namespace zelmo::supabase
