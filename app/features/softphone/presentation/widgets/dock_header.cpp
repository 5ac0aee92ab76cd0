/*
 * Builds the row once from the status and presence it is given. The icon and the status text are
 * not updated afterwards; the dock makes a new header on each rebuild.
 */
#include "features/softphone/presentation/widgets/dock_header.h"

#include "features/softphone/presentation/widgets/presence_menu.h"
#include "features/softphone/presentation/widgets/status_look.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/icon_view.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/typography.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace zelmo::detail {

DockHeader::DockHeader(state::ProviderContainer& container, SoftphoneStatus status, std::optional<AgentPresence> presence,
                       std::function<void()> onCollapse, QWidget* parent)
    : HeaderTint(parent) {
    // One look supplies the tint, the icon and the text colour, so the three agree.
    const StatusLook look = StatusLook::of(status);
    setColor(look.color);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 4, 6, 4);
    row->setSpacing(8);
    row->addWidget(new IconView(MaterialIcons::icon(look.icon), look.color, 18, this));
    auto* label = new PlainLabel(status.label(), this);
    label->setObjectName(QStringLiteral("dockStatus"));
    label->setFont(Typography::strong());
    Typography::setTextColor(label, look.color);
    // The label takes the spare width, which pushes the presence menu and the collapse button to
    // the right edge.
    row->addWidget(label, 1);
    if (presence) {
        row->addWidget(new PresenceMenu(container, *presence, this));
    }
    auto* collapse = new QToolButton(this);
    collapse->setIcon(MaterialIcons::icon(u"expand_more", AppColors::muted()));
    collapse->setToolTip(QStringLiteral("Collapse"));
    collapse->setAccessibleName(QStringLiteral("Collapse"));
    // The handler is called without a check, so onCollapse must not be empty. The click replaces
    // the dock's content, this header included, which is why the dock defers the deletion.
    connect(collapse, &QToolButton::clicked, this, [onCollapse = std::move(onCollapse)] { onCollapse(); });
    row->addWidget(collapse);
}

}  // namespace zelmo::detail
