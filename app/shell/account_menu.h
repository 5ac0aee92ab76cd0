#pragma once

#include "features/auth/domain/profile.h"

#include "state/provider_container.h"

#include <QAbstractButton>
#include <QCoroTask>
#include <QPointer>

namespace zelmo::routing {
class Router;
}

namespace zelmo {

class AccountMenuPopup;
class ProfileAvatar;

// The signed-in user's round avatar in the top bar; it opens the account menu 48 pixels below it.
// Signing out and closing the application each ask first.
class AccountMenu : public QAbstractButton {
    Q_OBJECT
public:
    AccountMenu(state::ProviderContainer& container, routing::Router& router, QWidget* parent = nullptr);

    void setProfile(const Profile& profile);
    const ProfileAvatar* avatar() const { return m_avatar; }
    // The open menu, if any.
    AccountMenuPopup* popup() const;
    void openMenu();

    QSize sizeHint() const override { return {40, 40}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void handle(const QString& value);
    QCoro::Task<> confirmSignOut();
    QCoro::Task<> confirmExit();

    state::ProviderContainer& m_container;
    routing::Router& m_router;
    std::optional<Profile> m_profile;
    ProfileAvatar* m_avatar;
    QPointer<AccountMenuPopup> m_popup;
};

}  // namespace zelmo
