#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>

namespace zelmo::supabase {

// Where requests get the signed-in user's token. The auth client is the one implementation.
class AccessTokenSource {
public:
    virtual ~AccessTokenSource() = default;

    // The current access token (refreshed first when it is about to expire), or none when signed out.
    virtual QCoro::Task<std::optional<QString>> accessToken() = 0;

    // `rejected` was refused by a server as invalid or expired. Returns true when a different token is
    // now available to retry with.
    virtual QCoro::Task<bool> recoverFromRejectedToken(QString rejected) = 0;
};

}  // namespace zelmo::supabase
