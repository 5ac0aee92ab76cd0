#pragma once

#include "features/auth/application/session_job.h"
#include "features/auth/domain/app_role.h"
#include "features/auth/domain/profile.h"

#include "shared/widgets/shown_result.h"
#include "state/async_value.h"
#include "state/provider_subscription.h"

#include <QCoroTask>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <memory>
#include <optional>
#include <utility>
#include <vector>



namespace zelmo {

namespace routing {
class Router;
}
namespace state {
class ProviderContainer;
}
class AppDropdown;
class StatCardRow;
class TextField;
class UsersTable;

// The page at "/users": the accounts with summary tiles, a search and a role filter; a super admin
// adds and edits users, (de)activates them, resets passwords, deletes them, and gives or takes their
// softphone credentials. Every change is a job of the session that reads the list again.
class UsersScreen : public QWidget {
    Q_OBJECT
public:
    UsersScreen(state::ProviderContainer& container, routing::Router& router, QWidget* parent = nullptr);

    UsersTable* table() const { return m_table; }
    TextField* searchField() const { return m_search; }
    AppDropdown* roleDropdown() const { return m_role; }
    // The tiles over the listed users; none while the list loads or after it failed.
    StatCardRow* tiles() const { return m_tiles; }
    // The menu last opened from a row (more actions, or the softphone's), while it is open.
    QMenu* openMenu() const { return m_menu; }

private:
    // The search and role filter a list of users was read with.
    using UsersQuery = std::pair<QString, std::optional<AppRole>>;

    void present(const state::AsyncValue<std::vector<Profile>>& users);
    void showTiles();
    void showRows();
    void reload();
    std::optional<Profile> userOf(const QString& id) const;
    void onAction(const QString& userId, const QString& actionId);
    void showMenu(QMenu* menu, const QPoint& globalPos);
    void showSoftphoneMenu(const QString& userId, const QPoint& globalPos);
    void showMoreMenu(const QString& userId);

    QCoro::Task<> _addOrEdit(std::optional<Profile> existing);
    QCoro::Task<> _provision(Profile user);
    QCoro::Task<> _revoke(Profile user);
    // Marks the user busy while `change` runs and toasts what it says, or its failure.
    QCoro::Task<> _whileBusy(QString userId, std::shared_ptr<SessionJobOf<QString>> change);
    QCoro::Task<> _toggleActive(Profile user);
    QCoro::Task<> _resetPassword(Profile user);
    QCoro::Task<> _deleteUser(Profile user);

    // The figures of the tiles, to keep the cards while they stay the same.
    struct Tiles {
        int total = 0;
        int inactive = 0;
        int online = 0;
        int ready = 0;
        int withNumber = 0;

        bool operator==(const Tiles&) const = default;
    };

    state::ProviderContainer& m_container;
    routing::Router& m_router;
    TextField* m_search;
    AppDropdown* m_role;
    QWidget* m_tilesSlot;
    StatCardRow* m_tiles = nullptr;
    Tiles m_shownTiles;
    UsersTable* m_table;
    QPointer<QMenu> m_menu;
    std::optional<std::vector<Profile>> m_listed;
    ShownResult<std::vector<Profile>, UsersQuery> m_shownUsers;
    QString m_ownId;
    QSet<QString> m_busy;
    state::ProviderSubscription m_usersSubscription;
    state::ProviderSubscription m_profileSubscription;
    state::ProviderSubscription m_searchSubscription;
    state::ProviderSubscription m_roleSubscription;
};

}  // namespace zelmo
