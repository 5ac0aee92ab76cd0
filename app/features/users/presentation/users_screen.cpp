/*
 * Shows the user accounts as a filterable table under a row of summary tiles, and starts the
 * changes made to them. The search field and role dropdown write to providers, and the list comes
 * back through the subscription to filteredUsersProvider. That runs through present(), which
 * stores the list in m_listed for showRows() and showTiles(). Row actions look the user up in
 * m_listed, ask for confirmation where the step takes something away, and run a session job.
 * _whileBusy() keeps the row marked in m_busy while most of these jobs run. Waits go through
 * whileAlive(), since the screen can close before a dialog or job is done.
 */
#include "features/users/presentation/users_screen.h"

#include "core/notifications/app_toast.h"
#include "core/theme/style_role.h"
#include "core/utils/async/dialog_answer.h"
#include "core/utils/async/while_alive.h"
#include "features/auth/application/signed_in_user.h"
#include "features/auth/application/signed_in_user_watch.h"
#include "features/users/application/user_account_jobs.h"
#include "features/users/application/user_repository_provider.h"
#include "features/users/application/users_screen_providers.h"
#include "features/users/data/user_repository.h"
#include "features/users/presentation/user_form_dialog.h"
#include "features/users/presentation/users_table.h"
#include "features/users/presentation/widgets/user_password_reset_dialog.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/page_body.h"
#include "shared/widgets/page_header.h"
#include "shared/widgets/search_binding.h"
#include "shared/widgets/section_card.h"
#include "shared/widgets/shell/confirm_dialog.h"
#include "shared/widgets/stat_card.h"
#include "shared/widgets/stat_card_row.h"
#include "shared/widgets/table_states.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/widget_slot.h"
#include "shared/widgets/window_width_watcher.h"

#include "state/provider_container.h"

#include <QMenu>
#include <QPushButton>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>

namespace zelmo {
namespace {

// Profiles' equality leaves out what only the list and the user form show (e-mail, number, extension...).
bool sameUsers(const std::vector<Profile>& a, const std::vector<Profile>& b) {
    // A field that the table, the tiles or the form shows has to be in this tuple, otherwise a
    // reload that changes nothing else counts as the same list and the old value stays on screen.
    const auto fields = [](const Profile& u) {
        return std::tuple(u.id(), u.fullName(), u.email(), u.role(), u.avatarUrl(), u.extension(), u.agentType(),
                          u.contactNumber(), u.address(), u.presence(), u.telnyxCredentialId(), u.sipUsername(),
                          u.assignedNumberId(), u.phoneNumber(), u.isActive(), u.lastSeenAt());
    };
    // Compares position by position, so the same users in another order count as a change.
    return std::ranges::equal(a, b, [&fields](const Profile& x, const Profile& y) { return fields(x) == fields(y); });
}

constexpr int kSearchWidth = 240;
// Below this window width the filters leave the card's header for a row of their own.
constexpr int kNarrowWindow = 640;
constexpr int kRoleWidth = 140;

TextField* makeSearchField() {
    auto* field = new TextField(TextField::Options::search(QStringLiteral("Search name, email or ext")));
    field->setFixedWidth(kSearchWidth);
    return field;
}

// "All roles" is added without a value. The screen reads an invalid value as no role filter, and
// sets one to select this entry again.
AppDropdown* makeRoleDropdown() {
    auto* dropdown = new AppDropdown;
    dropdown->addItem(QStringLiteral("All roles"));
    for (const AppRole role : {AppRole::superAdmin, AppRole::admin, AppRole::agent, AppRole::member}) {
        dropdown->addItem(AppRole(role).label(), AppRole(role).wire());
    }
    dropdown->setFixedWidth(kRoleWidth);
    return dropdown;
}

// A confirmation in the red of an irreversible step, or in the default colour.
QCoro::Task<bool> confirm(QString title, QString message, QString label, bool destructive, QWidget* parent) {
    QPointer<ConfirmDialog> dialog = new ConfirmDialog(title, message, label, parent);
    // The action button comes in the destructive style, so only the harmless case has to take it
    // off.
    if (!destructive) {
        StyleRoles::clear(dialog->actionButton());
    }
    QCoro::Task<bool> asking = deletedAfter(dialog, dialog->ask());
    const bool confirmed = co_await std::move(asking);
    co_return confirmed;
}

}  // namespace

// Builds the widgets first and subscribes last, because the callbacks write to the table, the
// tiles and the dropdown. `container` is kept by reference and must outlive the screen.
UsersScreen::UsersScreen(state::ProviderContainer& container, routing::Router& router, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_router(router),
      m_search(makeSearchField()),
      m_role(makeRoleDropdown()),
      m_tilesSlot(new QWidget),
      m_table(new UsersTable(nullptr, container.read(uiClockProvider))),
      m_shownUsers(sameUsers, [&container] {
          // Read anew on each call, so it gives the search text and role filter in force at that
          // moment.
          return UsersQuery(container.read(usersSearchProvider), container.read(usersRoleFilterProvider));
      }) {
    WidgetSlot::layoutOf(m_tilesSlot);
    auto* add = PageHeader::actionButton(MaterialIcons::icon(u"person_add", AppColors::onColor()), QStringLiteral("Add user"), false);
    // No profile makes the form create an account; the row's "edit" action passes one.
    connect(add, &QPushButton::clicked, this, [this] { _addOrEdit(std::nullopt); });
    auto* refresh = PageHeader::actionButton(MaterialIcons::icon(u"refresh", AppColors::brand()), QStringLiteral("Refresh"), true);
    connect(refresh, &QPushButton::clicked, this, &UsersScreen::reload);
    auto* header = new PageHeader(QStringLiteral("Users"), QStringLiteral("Accounts, roles and softphone credentials"), {add, refresh});
    auto* headerFilters = new QWidget;
    auto* headerRow = new QHBoxLayout(headerFilters);
    headerRow->setContentsMargins(0, 0, 0, 0);
    headerRow->setSpacing(8);
    // The filters start in the header, so the header is made as high as they are.
    headerRow->addWidget(m_search);
    headerRow->addWidget(m_role);
    auto* bodyFilters = new QWidget;
    auto* bodyRow = new QHBoxLayout(bodyFilters);
    bodyRow->setContentsMargins(16, 12, 16, 4);
    bodyRow->setSpacing(8);
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(bodyFilters);
    column->addWidget(m_table, 1);
    // Hidden to match the watcher below, which starts from the wide layout with the filters in the
    // header.
    bodyFilters->hide();
    auto* card = new SectionCard(content, QMargins(0, 0, 0, 0), QStringLiteral("Accounts"), {headerFilters}, true);
    // `narrow` remembers the layout in use, so only crossing kNarrowWindow moves anything: going
    // from 700 to 630 moves the filters into the card's body, and going on to 600 returns early.
    new WindowWidthWatcher(this, [this, headerRow, bodyRow, bodyFilters, narrow = false](int width) mutable {
        if (narrow == (width < kNarrowWindow)) {
            return;
        }
        narrow = width < kNarrowWindow;
        QHBoxLayout* row = narrow ? bodyRow : headerRow;
        // There is one search field and one dropdown for both layouts. Adding a widget to a layout
        // takes it out of the one it was in, so its text and choice survive the move.
        row->addWidget(m_search);
        row->addWidget(m_role);
        if (narrow) {
            // Keeps the filters to the left in the wider body row. It is added on each change to
            // narrow, so it has to be taken out again on the way back.
            bodyRow->addStretch(1);
        } else if (QLayoutItem* stretch = bodyRow->takeAt(0)) {
            // Both filters have left bodyRow by now, which makes the stretch item 0. takeAt()
            // hands over ownership, so it is deleted here; left in place, stretches would pile up
            // with each resize across the limit.
            delete stretch;
        }
        // Changing a widget's parent hides it, so both filters have to be shown again after the
        // move.
        m_search->show();
        m_role->show();
        bodyFilters->setVisible(narrow);
    });
    auto* body = new PageBody({header, m_tilesSlot, card}, false, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(body);

    m_searchSubscription = SearchBinding::bind(m_search, container, usersSearchProvider);
    // Dropdown to provider. An entry without a value, or a word that is no known role, clears the
    // filter.
    connect(m_role, &AppDropdown::valueChanged, this, [this](const QVariant& value) {
        m_container.notifier(usersRoleFilterProvider)
            .set(value.isValid() ? std::optional<AppRole>(AppRole::find(value.toString())) : std::nullopt);
    });
    // Provider to dropdown, so a filter that is already set or is changed elsewhere shows here
    // too. No filter becomes an invalid QVariant, the value of "All roles".
    m_roleSubscription = container.listen(
        usersRoleFilterProvider,
        [this](const std::optional<AppRole>& role) { m_role->setCurrentValue(role ? QVariant(role->wire()) : QVariant()); }, true);
    connect(m_table, &DataTable::actionTriggered, this, &UsersScreen::onAction);
    // The table sends only an id, so the profile is looked up at the moment of the click; a user
    // no longer listed is ignored.
    connect(m_table, &UsersTable::provisionRequested, this, [this](const QString& id) {
        if (std::optional<Profile> user = userOf(id)) {
            _provision(*user);
        }
    });
    connect(m_table, &UsersTable::softphoneMenuRequested, this, &UsersScreen::showSoftphoneMenu);
    m_profileSubscription = SignedInUserWatch::listen(
        container, [this] { m_shownUsers.forget(); },
        [this](const std::optional<SignedInUser>& user) {
            // The own id decides which row may not be deactivated or deleted, so the rows are
            // drawn again when it changes. It is empty while nobody is signed in.
            m_ownId = user ? user->id : QString();
            showRows();
        });
    m_usersSubscription = container.listen(
        filteredUsersProvider,
        [this](const state::AsyncValue<std::vector<Profile>>& users) {
            // Reloads that change no user keep the rows (scroll, selection, an open menu) and the tiles.
            TableStates::follow(*m_table, m_shownUsers, users, [this](const auto& shown) { present(shown); },
                                [this] { reload(); });
        },
        true);
}

// m_listed is cleared first and filled again only when there is a list to show. While loading or
// after an error it therefore stays empty, which hides the tiles and makes userOf() find nobody.
// showTiles() comes last because it reads what the callback stored.
void UsersScreen::present(const state::AsyncValue<std::vector<Profile>>& users) {
    m_listed.reset();
    TableStates::show(
        *m_table, users,
        [this](const std::vector<Profile>& list) {
            m_listed = list;
            showRows();
        },
        [this] { reload(); });
    showTiles();
}

// Draws the table from the three things it depends on: the list, the own id and the busy ids.
// Whoever changes one of them calls this; before a list has arrived it does nothing.
void UsersScreen::showRows() {
    if (m_listed) {
        m_table->setUsers(*m_listed, m_ownId, m_busy);
    }
}

// The figures count m_listed, the same users the table shows, so they change with that list.
// Without a list the whole slot is hidden rather than showing zeros.
void UsersScreen::showTiles() {
    m_tilesSlot->setVisible(m_listed.has_value());
    if (!m_listed) {
        return;
    }
    const std::vector<Profile>& users = *m_listed;
    const auto count = [&users](auto test) { return int(std::count_if(users.begin(), users.end(), test)); };
    const int total = int(users.size());
    const int inactive = count([](const Profile& u) { return !u.isActive(); });
    // Presence alone is not enough: an inactive account whose presence still says otherwise is not
    // counted as online.
    const int online = count([](const Profile& u) { return u.isActive() && u.presence() != AgentPresence::offline; });
    const int ready = count([](const Profile& u) { return u.hasSoftphone(); });
    const int withNumber = count([](const Profile& u) { return u.phoneNumber().has_value(); });
    const Tiles tiles{total, inactive, online, ready, withNumber};
    // m_tiles is null until the first row has been built, so the first list builds one whatever
    // its figures are.
    if (m_tiles && m_shownTiles == tiles) {
        return;  // the same figures: the cards stay
    }
    m_shownTiles = tiles;
    // Inactive users are part of the total too. With 7 of 10 ready the tile takes the warning
    // colour and says "3 cannot register yet"; with an empty list 0 equals 0, which counts as
    // everyone.
    const bool everyone = ready == total;
    auto* row = new StatCardRow({
        new StatCard(QStringLiteral("Users"), QString::number(total), MaterialIcons::icon(u"group", AppColors::brand()),
                     AppColors::brand(), QString::number(inactive) + QStringLiteral(" inactive")),
        new StatCard(QStringLiteral("Online"), QString::number(online), MaterialIcons::icon(u"sensors", AppColors::success()),
                     AppColors::success()),
        new StatCard(QStringLiteral("Softphone ready"), QString::number(ready),
                     MaterialIcons::icon(u"headset_mic", everyone ? AppColors::success() : AppColors::warning()),
                     everyone ? AppColors::success() : AppColors::warning(),
                     everyone ? QStringLiteral("Everyone can register")
                              : QString::number(total - ready) + QStringLiteral(" cannot register yet")),
        new StatCard(QStringLiteral("Can receive inbound"), QString::number(withNumber),
                     MaterialIcons::icon(u"sell", AppColors::special()), AppColors::special(), QStringLiteral("Have a number assigned")),
    });
    // The old row is handed over to be replaced, so m_tiles may point to the new one only after
    // this call.
    WidgetSlot::replace(m_tilesSlot, m_tiles, row);
    m_tiles = row;
}

// Only marks the list as out of date. The new one arrives through the subscription made in the
// constructor, so nothing is returned or waited for here.
void UsersScreen::reload() {
    m_container.invalidate(filteredUsersProvider);
}

// Returns a copy, because a reload can replace m_listed while a menu or dialog still works with
// the profile. Empty when no list is shown or the user has left it.
std::optional<Profile> UsersScreen::userOf(const QString& id) const {
    if (m_listed) {
        for (const Profile& user : *m_listed) {
            if (user.id() == id) {
                return user;
            }
        }
    }
    return std::nullopt;
}

// The table names the action by id. A row that has left the list is ignored, and so is "toggle" on
// the own account, so administrators cannot shut themselves out here.
void UsersScreen::onAction(const QString& userId, const QString& actionId) {
    const std::optional<Profile> user = userOf(userId);
    if (!user) {
        return;
    }
    if (actionId == QLatin1String("edit")) {
        _addOrEdit(*user);
    } else if (actionId == QLatin1String("toggle") && user->id() != m_ownId) {
        _toggleActive(*user);
    } else if (actionId == QLatin1String("more")) {
        showMoreMenu(userId);
    }
}

// popup() returns at once, so the menu has to outlive this call; WA_DeleteOnClose frees it when it
// closes. An earlier menu that is still there is removed first, so at most one is kept.
void UsersScreen::showMenu(QMenu* menu, const QPoint& globalPos) {
    if (m_menu) {
        m_menu->deleteLater();
    }
    m_menu = menu;
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPos);
}

void UsersScreen::showSoftphoneMenu(const QString& userId, const QPoint& globalPos) {
    const std::optional<Profile> user = userOf(userId);
    if (!user) {
        return;
    }
    auto* menu = new QMenu(this);
    // The actions hold their own copy of the profile, so a reload while the menu is open does not
    // change whom they act on.
    menu->addAction(MaterialIcons::icon(u"refresh", AppColors::muted()), QStringLiteral("Re-provision"), this,
                    [this, profile = *user] { _provision(profile); });
    menu->addAction(MaterialIcons::icon(u"block", AppColors::danger()), QStringLiteral("Revoke"), this,
                    [this, profile = *user] { _revoke(profile); });
    // The style marks the last entry as the dangerous one, so "Revoke" has to stay at the end of
    // the menu.
    StyleRoles::apply(menu, StyleRole::DangerLast);
    showMenu(menu, globalPos);
}

// On the own row the delete entry stays visible but disabled, and its text says why. It then goes
// without the danger style, which would mark it as something to click.
void UsersScreen::showMoreMenu(const QString& userId) {
    const std::optional<Profile> user = userOf(userId);
    if (!user) {
        return;
    }
    auto* menu = new QMenu(this);
    menu->addAction(MaterialIcons::icon(u"lock_reset", AppColors::muted()), QStringLiteral("Reset password"), this,
                    [this, profile = *user] { _resetPassword(profile); });
    const bool own = user->id() == m_ownId;
    QAction* remove = menu->addAction(MaterialIcons::icon(u"delete", own ? AppColors::inactive() : AppColors::danger()),
                                      own ? QStringLiteral("Cannot delete yourself") : QStringLiteral("Delete user"), this,
                                      [this, profile = *user] { _deleteUser(profile); });
    remove->setEnabled(!own);
    if (!own) {
        StyleRoles::apply(menu, StyleRole::DangerLast);
    }
    // The table's action signal carries no position, unlike the softphone one, so the menu opens
    // at the mouse pointer.
    showMenu(menu, QCursor::pos());
}

// Takes the profile by value, as do the coroutines below: they go on after the caller has
// returned, when a reference to its profile could be dead.
QCoro::Task<> UsersScreen::_addOrEdit(std::optional<Profile> existing) {
    // A save reads the users again itself.
    QCoro::Task<bool> asking = UserFormDialog::show(m_container, this, std::move(existing));
    // The answer is not needed, but waiting for it keeps this coroutine tied to the life of the
    // screen.
    co_await whileAlive(this, std::move(asking));
}

// Serves both a first credential and "Re-provision", and asks nothing beforehand. QCoro tasks
// start running when they are called, so the row is already marked busy before the wait below.
QCoro::Task<> UsersScreen::_provision(Profile user) {
    QCoro::Task<> provisioning = _whileBusy(user.id(), startSessionJob<CredentialProvision>(m_container, ActionReporter(this), user));
    co_await whileAlive(this, std::move(provisioning));
}

QCoro::Task<> UsersScreen::_revoke(Profile user) {
    QCoro::Task<bool> asking = confirm(QStringLiteral("Revoke softphone credential?"),
                                       user.fullName() + QStringLiteral(" will be unable to place or receive calls until a new credential "
                                                                        "is provisioned. Any call already in progress is not interrupted."),
                                       QStringLiteral("Revoke"), true, this);
    const bool confirmed = co_await whileAlive(this, std::move(asking));
    // Nothing has been started or marked busy up to here, so a refusal needs no clean-up.
    if (!confirmed) {
        co_return;
    }
    QCoro::Task<> revoking = _whileBusy(user.id(), startSessionJob<CredentialRevoke>(m_container, ActionReporter(this), user.id()));
    co_await whileAlive(this, std::move(revoking));
}

// Marks the user's row busy, waits for a job that is already running and shows its text as the
// success message. Errors end here as a toast, so callers get no exception for a failed job and
// cannot tell it from a success.
QCoro::Task<> UsersScreen::_whileBusy(QString userId, std::shared_ptr<SessionJobOf<QString>> change) {
    m_busy.insert(userId);
    showRows();
    try {
        AppToast::success(this, co_await whileAlive(this, change->result()));
    } catch (const OwnerGone&) {
        // Must come before the general handler. The screen may no longer exist here, so the toast
        // and the clean-up below, which both use it, have to be skipped.
        throw;
    } catch (const std::exception& error) {
        AppToast::error(this, error);
    }
    // Reached after success and failure alike, so a failed job does not leave the row marked busy.
    m_busy.remove(userId);
    showRows();
}

QCoro::Task<> UsersScreen::_toggleActive(Profile user) {
    // The state is taken before the question is asked and its opposite is sent afterwards. What is
    // carried out is therefore what the dialog described, even if the list was reloaded while it
    // was open.
    const bool active = user.isActive();
    QCoro::Task<bool> asking =
        active ? confirm(QStringLiteral("Deactivate account?"),
                         user.fullName() + QStringLiteral(" will be signed out everywhere, lose all data access immediately, and their "
                                                          "softphone credential will be revoked so an open session cannot keep "
                                                          "placing calls."),
                         QStringLiteral("Deactivate"), true, this)
               : confirm(QStringLiteral("Reactivate account?"),
                         user.fullName() + QStringLiteral(" will be able to sign in again. Their softphone credential must be "
                                                          "provisioned afresh."),
                         QStringLiteral("Reactivate"), false, this);
    const bool confirmed = co_await whileAlive(this, std::move(asking));
    if (!confirmed) {
        co_return;
    }
    // `!active` is the state to reach: an active account is sent false, an inactive one true.
    QCoro::Task<> changing =
        _whileBusy(user.id(), startSessionJob<AccountActivation>(m_container, ActionReporter(this), user.id(), !active));
    co_await whileAlive(this, std::move(changing));
}

// The password is made before the dialog opens, and the job sends that same one, so what the
// administrator saw is what gets set. This path does not use _whileBusy(): its success message is
// fixed text and the row is not marked busy.
QCoro::Task<> UsersScreen::_resetPassword(Profile user) {
    const QString password = UserRepository::generatePassword();
    QPointer<UserPasswordResetDialog> dialog = new UserPasswordResetDialog(user.fullName(), password, this);
    QCoro::Task<bool> asking = deletedAfter(dialog, dialog->ask());
    const bool confirmed = co_await whileAlive(this, std::move(asking));
    if (!confirmed) {
        co_return;
    }
    try {
        // The job is held in a local so that it stays alive until its result has arrived.
        const auto job = startSessionJob<PasswordReset>(m_container, ActionReporter(this), user.id(), password);
        co_await whileAlive(this, job->result());
        AppToast::success(this, QStringLiteral("Password reset."));
    } catch (const OwnerGone&) {
        // As in _whileBusy(), the toast below needs the screen, so this case passes through
        // untouched.
        throw;
    } catch (const std::exception& error) {
        AppToast::error(this, error);
    }
}

// Does not compare the user with m_ownId itself; it relies on showMoreMenu() disabling the entry
// for the own account, and any new caller has to do the same.
QCoro::Task<> UsersScreen::_deleteUser(Profile user) {
    QCoro::Task<bool> asking = confirm(QStringLiteral("Delete user permanently?"),
                                       user.fullName() + QStringLiteral(" will lose access immediately. This action cannot be undone."),
                                       QStringLiteral("Delete"), true, this);
    const bool confirmed = co_await whileAlive(this, std::move(asking));
    if (!confirmed) {
        co_return;
    }
    QCoro::Task<> deleting = _whileBusy(user.id(), startSessionJob<UserDelete>(m_container, ActionReporter(this), user.id()));
    co_await whileAlive(this, std::move(deleting));
}

}  // namespace zelmo
