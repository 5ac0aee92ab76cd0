/*
 * Builds the bar's row of widgets once and from then on only updates them. The constructor decides
 * which widgets exist, from onMenu and compact; refresh() then sets title, colours, icons and
 * visibility from the current profile, theme mode and route. Changes of any of the three lead to
 * the same refresh(), which reads everything afresh, so it does not matter which one changed or in
 * what order. A click on the theme switch only toggles the mode, and the new look comes back
 * through the theme subscription.
 */
#include "shell/top_bar.h"

#include "core/theme/icon_size.h"
#include "core/theme/style_role.h"
#include "core/theme/theme_mode_controller.h"
#include "features/auth/application/session_controller.h"
#include "features/permissions/domain/navigation.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/icon_view.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/typography.h"
#include "shell/account_menu.h"
#include "shell/navbar_balance.h"

#include "routing/router.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace zelmo {
namespace {

QToolButton* barButton(QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setIconSize(QSize(22, 22));
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoRaise(true);
    return button;
}

}  // namespace

TopBar::TopBar(state::ProviderContainer& container, routing::Router& router, std::function<void()> onMenu, bool compact,
               QWidget* parent)
    : QFrame(parent), m_container(container), m_router(router), m_balance(new NavbarBalance(container, compact, this)),
      m_themeSwitch(barButton(this)),
      m_accountMenu(new AccountMenu(container, router, this)) {
    StyleRoles::apply(this, StyleRole::TopBar);
    setFixedHeight(kHeight);
    auto* row = new QHBoxLayout(this);
    // onMenu is tested here and just below, before it is moved into the click handler; a
    // moved-from function could no longer be relied on to tell whether there is a menu.
    row->setContentsMargins(onMenu ? 8 : (compact ? 12 : 24), 0, 0, 0);
    row->setSpacing(6);
    if (onMenu) {
        m_menuButton = barButton(this);
        m_menuButton->setObjectName(QStringLiteral("menuButton"));
        m_menuButton->setToolTip(QStringLiteral("Menu"));
        connect(m_menuButton, &QToolButton::clicked, this, [onMenu = std::move(onMenu)] { onMenu(); });
        row->addWidget(m_menuButton);
        row->addSpacing(4);
    }
    // When compact, m_company, m_chevron and m_title all stay null, so code that touches them has
    // to check first.
    if (!compact) {
        m_company = new PlainLabel(QStringLiteral("ZELMO"), this);
        QFont companyFont = Typography::overline();
        companyFont.setWeight(QFont::ExtraBold);
        companyFont.setLetterSpacing(QFont::AbsoluteSpacing, 1.6);
        m_company->setFont(companyFont);
        m_chevron = new IconView(MaterialIcons::icon(u"chevron_right"), AppColors::inactive(), IconSize::small, this);
        m_title = new PlainLabel({}, this);
        m_title->setObjectName(QStringLiteral("pageTitle"));
        m_title->setFont(Typography::title());
        row->addWidget(m_company);
        row->addWidget(m_chevron);
        row->addWidget(m_title);
    }
    row->addStretch(1);
    row->addWidget(m_balance);
    m_themeSwitch->setObjectName(QStringLiteral("themeSwitch"));
    connect(m_themeSwitch, &QToolButton::clicked, this, [this] { m_container.notifier(themeModeProvider).toggle(); });
    row->addWidget(m_themeSwitch);
    row->addWidget(m_accountMenu);
    row->addSpacing(12);

    // Accepts whatever arguments a provider passes and ignores them, so one callback serves two
    // providers with different value types.
    const auto changed = [this](const auto&...) { refresh(); };
    m_subscriptions.push_back(container.listen(currentProfileProvider, changed));
    m_subscriptions.push_back(container.listen(themeModeProvider, changed));
    connect(&router, &routing::Router::locationChanged, this, &TopBar::refresh);
    // Nothing above has set the title text, the icons or the visibility, so the bar needs this
    // first pass before any change arrives.
    refresh();
}

QString TopBar::pageTitle(const std::optional<Profile>& profile, const QString& location) {
    if (location == QLatin1String("/profile")) {
        return QStringLiteral("Profile");
    }
    QString title = QStringLiteral("Dashboard");
    if (profile) {
        // Paths are compared whole: with an entry for "/calls", the location "/calls/7" does not
        // match and the title stays "Dashboard".
        for (const NavItem& item : navItemsFor(profile->role())) {
            if (item.path() == location) {
                title = item.label();
            }
        }
    }
    return title;
}

// Empty in the compact layout, which has no title label.
QString TopBar::title() const { return m_title ? m_title->text() : QString(); }

void TopBar::refresh() {
    const std::optional<Profile> profile = m_container.read(currentProfileProvider);
    ThemeModeController& theme = m_container.notifier(themeModeProvider);
    const AppTheme::Colors colors = theme.theme().colors();
    // The three heading widgets are created together, so the title's pointer answers for the label
    // and the chevron as well.
    if (m_title) {
        m_title->setText(pageTitle(profile, m_router.currentLocation().path()));
        Typography::setTextColor(m_company, colors.primary);
        m_chevron->setColor(colors.mutedText);
    }
    if (m_menuButton) {
        m_menuButton->setIcon(MaterialIcons::icon(u"menu", colors.text));
    }
    const bool dark = m_container.read(themeModeProvider) == ThemeMode::Dark;
    // Icon and tooltip show the mode a click leads to, not the current one: in dark mode the
    // button shows the sun glyph "light_mode".
    m_themeSwitch->setIcon(MaterialIcons::icon(dark ? QStringLiteral("light_mode") : QStringLiteral("dark_mode"),
                                          colors.mutedText));
    m_themeSwitch->setToolTip(dark ? QStringLiteral("Switch to light mode") : QStringLiteral("Switch to dark mode"));
    // Without a profile the test stops before the role is read, and the chip is hidden.
    m_balance->setVisible(profile && profile->role() == AppRole::superAdmin);
    m_accountMenu->setVisible(profile.has_value());
    if (profile) {
        m_accountMenu->setProfile(*profile);
    }
}

}  // namespace zelmo
