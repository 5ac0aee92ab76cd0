#pragma once

#include "features/auth/domain/profile.h"

#include "state/provider_container.h"

#include <QFrame>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QToolButton;

namespace zelmo::routing {
class Router;
}

namespace zelmo {

class AccountMenu;
class IconView;
class NavbarBalance;

// The bar above every signed-in page: the menu button (drawer layout only), "ZELMO" > page title
// (left out when compact), the balance chip (super admins only), the light/dark switch and the
// account menu.
class TopBar : public QFrame {
    Q_OBJECT
public:
    static constexpr int kHeight = 64;

    // `onMenu` opens the drawer; without it there is no menu button.
    TopBar(state::ProviderContainer& container, routing::Router& router, std::function<void()> onMenu, bool compact,
           QWidget* parent = nullptr);

    // "Dashboard" unless a navigation entry of the role has exactly this location (the last one
    // wins); "Profile" on "/profile" whatever the role's entries are.
    static QString pageTitle(const std::optional<Profile>& profile, const QString& location);

    QString title() const;
    QToolButton* menuButton() const { return m_menuButton; }
    QToolButton* themeSwitch() const { return m_themeSwitch; }
    AccountMenu* accountMenu() const { return m_accountMenu; }
    NavbarBalance* balanceChip() const { return m_balance; }

private:
    void refresh();

    state::ProviderContainer& m_container;
    routing::Router& m_router;
    QToolButton* m_menuButton = nullptr;
    QLabel* m_company = nullptr;
    IconView* m_chevron = nullptr;
    QLabel* m_title = nullptr;
    NavbarBalance* m_balance;
    QToolButton* m_themeSwitch;
    AccountMenu* m_accountMenu;
    std::vector<state::ProviderSubscription> m_subscriptions;
};

}  // namespace zelmo
