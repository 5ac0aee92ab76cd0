#pragma once

#include "features/auth/domain/profile.h"

#include "state/provider_container.h"

#include <QCoroTask>
#include <QString>

#include <functional>

namespace zelmo {

// A supervisor's changes to one account, each one piece of work that runs to its end whatever happens to the
// page that asked: the write, then the users read again (every list of them, and what `reload` names for
// the page's own list, which must not hold the page). Each ends with what it tells the supervisor.
// `container` outlives the work.
class UserAccountActions {
public:
    UserAccountActions() = delete;

    static QCoro::Task<QString> provision(state::ProviderContainer& container, Profile user, std::function<void()> reload);
    static QCoro::Task<QString> revoke(state::ProviderContainer& container, QString userId, std::function<void()> reload);
    static QCoro::Task<QString> setActive(state::ProviderContainer& container, QString userId, bool active,
                                          std::function<void()> reload);
    static QCoro::Task<QString> remove(state::ProviderContainer& container, QString userId, std::function<void()> reload);
};

}  // namespace zelmo
