#pragma once

#include <QByteArray>
#include <QCoroTask>

#include <optional>

namespace zelmo::supabase {

// Keeps the persisted auth session (it holds the refresh token) between runs. Implementations must
// keep it out of plain files and logs. An unavailable store behaves as empty and reports failed writes.
class SessionStore {
public:
    virtual ~SessionStore() = default;

    virtual QCoro::Task<std::optional<QByteArray>> load() = 0;
    virtual QCoro::Task<bool> save(QByteArray session) = 0;
    virtual QCoro::Task<bool> clear() = 0;

    // The code verifier of a link flow that has not come back yet. A store that keeps none limits
    // such links to the run that asked for them.
    virtual QCoro::Task<std::optional<QByteArray>> loadCodeVerifier() { co_return std::nullopt; }
    virtual QCoro::Task<bool> saveCodeVerifier(QByteArray) { co_return false; }
    virtual QCoro::Task<bool> clearCodeVerifier() { co_return true; }
};

}  // namespace zelmo::supabase
