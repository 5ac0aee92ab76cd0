/*
 * Builds the idle body from one snapshot of the state, top to bottom: error, caller ID, inbound
 * warning, buttons. Parts that do not apply are left out, not hidden, so a later state needs a new
 * panel. Clicks go to the two handlers passed in, which must both be set.
 */
#include "features/softphone/presentation/widgets/idle_panel.h"

#include "core/theme/style_role.h"
#include "core/utils/phone/phone.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/icon_view.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/typography.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmo::detail {
namespace {

// Wraps, so that a long message makes the panel taller and not wider than the dock's fixed width.
PlainLabel* wrappedText(const QString& text, const QColor& color, QWidget* parent) {
    auto* label = new PlainLabel(text, parent);
    label->setWordWrap(true);
    Typography::setTextColor(label, color);
    return label;
}

}  // namespace

IdlePanel::IdlePanel(const SoftphoneState& state, std::function<void()> onDialer, std::function<void()> onReconnect,
                     QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("idlePanel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 12, 16, 14);
    column->setSpacing(8);
    const bool registered = state.status() == SoftphoneStatus::registered;
    if (state.errorMessage()) {
        column->addWidget(wrappedText(*state.errorMessage(), AppColors::danger(), this));
    }
    if (state.callerIdNumber()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(new IconView(MaterialIcons::icon(u"badge"), AppColors::muted(), 16, this));
        auto* callerId = new PlainLabel(QStringLiteral("Caller ID ") + Phone::format(state.callerIdNumber()), this);
        Typography::setMuted(callerId);
        row->addWidget(callerId, 1);
        column->addLayout(row);
    }
    // Needs a registered line as well: the text promises that dialling out works, which does not
    // hold while unregistered.
    if (!state.canReceiveInbound() && registered) {
        column->addWidget(wrappedText(QStringLiteral("No number assigned -- you can dial out but cannot receive calls."),
                                      AppColors::warning(), this));
    }
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    auto* dialer = new QPushButton(MaterialIcons::icon(u"dialpad", palette().color(QPalette::HighlightedText)), QStringLiteral("Dialer"), this);
    connect(dialer, &QPushButton::clicked, this, [onDialer = std::move(onDialer)] { onDialer(); });
    // Both buttons have a stretch of 1: Dialer fills the row when registered and shares it equally
    // with Reconnect otherwise.
    buttons->addWidget(dialer, 1);
    // Any status other than registered offers this, including one where a connection may still be
    // under way.
    if (!registered) {
        auto* reconnect = new QPushButton(QStringLiteral("Reconnect"), this);
        StyleRoles::apply(reconnect, StyleRole::Outlined);
        connect(reconnect, &QPushButton::clicked, this, [onReconnect = std::move(onReconnect)] { onReconnect(); });
        buttons->addWidget(reconnect, 1);
    }
    column->addLayout(buttons);
}

}  // namespace zelmo::detail
