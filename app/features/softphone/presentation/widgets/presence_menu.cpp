/*
 * Shows the agent's presence as a dot button whose popup offers four choices, each leading to
 * choose(), which writes the presence through the session controller. The dot, tooltip and
 * accessible name are set once from the constructor's argument, and choose() changes none of them.
 */
#include "features/softphone/presentation/widgets/presence_menu.h"

#include "core/notifications/app_toast.h"
#include "core/utils/async/while_alive.h"
#include "features/auth/application/session_controller.h"
#include "shared/widgets/color_dot.h"
#include "shared/widgets/material_icons.h"

#include <QMenu>

namespace zelmo::detail {
namespace {

constexpr int kDot = 12;

}  // namespace

PresenceMenu::PresenceMenu(state::ProviderContainer& container, AgentPresence presence, QWidget* parent)
    : QToolButton(parent), m_container(container), m_presence(presence) {
    setObjectName(QStringLiteral("presenceMenu"));
    setIcon(ColorDot::icon(presence.color(), kDot));
    setIconSize(QSize(kDot, kDot));
    setToolTip(QStringLiteral("AgentPresence -- ") + presence.label());
    setAccessibleName(toolTip());
    setPopupMode(QToolButton::InstantPopup);
    setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0; }"));
    auto* menu = new QMenu(this);
    for (const AgentPresence choice :
         {AgentPresence::available, AgentPresence::busy, AgentPresence::away, AgentPresence::offline}) {
        QAction* action = menu->addAction(MaterialIcons::icon(choice.icon(), choice.color()), choice.label());
        // The task is dropped here, so nobody awaits it: choose() has to deal with failures
        // itself.
        connect(action, &QAction::triggered, this, [this, choice] { choose(choice); });
    }
    setMenu(menu);
}

QCoro::Task<> PresenceMenu::choose(AgentPresence presence) {
    try {
        QCoro::Task<> writing = m_container.notifier(sessionControllerProvider).setPresence(presence);
        co_await whileAlive(this, std::move(writing));
    } catch (const OwnerGone&) {
        // The button is gone by now. Rethrowing keeps the handler below from using `this` as the
        // toast's owner.
        throw;
    } catch (...) {
        // The error ends here, so a caller awaiting choose() sees a normal finish even when the
        // write failed.
        AppToast::error(this, std::current_exception());
    }
}

}  // namespace zelmo::detail
