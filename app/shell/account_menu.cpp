#include "shell/account_menu.h"

#include "core/notifications/app_toast.h"
#include "core/utils/async/while_alive.h"
#include "features/auth/application/session_controller.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/shell/confirm_dialog.h"
#include "shared/widgets/shell/profile_avatar.h"
#include "shell/account_menu_popup.h"
#include "shell/app_close_request.h"

#include "routing/router.h"

#include <QPainter>

namespace zelmo {

AccountMenu::AccountMenu(state::ProviderContainer& container, routing::Router& router, QWidget* parent)
    : QAbstractButton(parent), m_container(container), m_router(router),
      m_avatar(new ProfileAvatar(34, AppColors::withOpacity(AppColors::brand(), 0.12), AppColors::brand(), this)) {
    setObjectName(QStringLiteral("accountMenu"));
    setToolTip(QStringLiteral("Account"));
    setCursor(Qt::PointingHandCursor);
    setFixedSize(sizeHint());
    m_avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_avatar->move(3, 3);
    connect(this, &QAbstractButton::clicked, this, &AccountMenu::openMenu);
}

void AccountMenu::setProfile(const Profile& profile) {
    m_profile = profile;
    m_avatar->setPerson(profile.fullName(), profile.avatarUrl());
}

void AccountMenu::paintEvent(QPaintEvent*) {
    if (!underMouse() && !hasFocus()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::withOpacity(AppColors::brand(), 0.10));
    painter.drawEllipse(QRectF(rect()));
}

AccountMenuPopup* AccountMenu::popup() const { return m_popup; }

void AccountMenu::openMenu() {
    if (!m_profile) {
        return;
    }
    m_popup = new AccountMenuPopup(*m_profile, this);
    connect(m_popup, &AccountMenuPopup::chosen, this, &AccountMenu::handle);
    m_popup->adjustSize();
    // Right-aligned under the button, 48 pixels below its top.
    m_popup->move(mapToGlobal(QPoint(width() - m_popup->width(), 48)));
    m_popup->show();
}

void AccountMenu::handle(const QString& value) {
    if (value == QLatin1String("profile")) {
        m_router.go(QStringLiteral("/profile"));
    } else if (value == QLatin1String("signout")) {
        confirmSignOut();
    } else if (value == QLatin1String("exit")) {
        confirmExit();
    }
}

QCoro::Task<> AccountMenu::confirmSignOut() {
    // The menu may be gone by the time the sign-out comes back; the toast shows only while it is shown.
    state::ProviderContainer& container = m_container;
    QCoro::Task<bool> asking = ConfirmDialog::confirm(
        QStringLiteral("Sign out?"), QStringLiteral("Your softphone will disconnect and you will stop receiving calls."),
        QStringLiteral("Sign out"), window());
    const bool confirmed = co_await whileAlive(this, std::move(asking));
    if (!confirmed) {
        co_return;
    }
    // The session ends here at once (the sign-in page follows); its backend calls (presence, push
    // token, token revocation) go on in the background, each bounded by the client's request
    // time-out. Nothing covers the window meanwhile: on a network that hangs that would be a minute.
    try {
        QCoro::Task<> signingOut = container.notifier(sessionControllerProvider).signOut();
        co_await whileAlive(this, std::move(signingOut));
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        if (isVisible()) {
            AppToast::error(this, std::current_exception());
        }
    }
}

QCoro::Task<> AccountMenu::confirmExit() {
    state::ProviderContainer& container = m_container;
    QCoro::Task<bool> asking = ConfirmDialog::confirm(
        QStringLiteral("Exit Zelmo Call Center?"),
        QStringLiteral("The softphone will disconnect and you will stop receiving calls until the app is opened again."),
        QStringLiteral("Exit"), window());
    const bool confirmed = co_await whileAlive(this, std::move(asking));
    if (confirmed) {
        container.read(appCloseRequestProvider)();
    }
}

}  // namespace zelmo
