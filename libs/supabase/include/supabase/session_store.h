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
};

}  // namespace zelmo::supabase
