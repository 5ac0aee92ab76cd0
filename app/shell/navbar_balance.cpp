/*
 * A tool button whose text follows the balance provider and whose icon follows the theme. Both
 * subscriptions lead to one refresh, which reads the current state of both providers again instead
 * of using the value it was notified with, so either change redraws the whole chip correctly.
 */
#include "shell/navbar_balance.h"

#include "core/theme/theme_mode_controller.h"
#include "core/utils/formatters/fmt.h"
#include "features/telnyx_settings/application/telnyx_settings_providers.h"
#include "features/telnyx_settings/domain/decimal_text.h"
#include "features/telnyx_settings/presentation/show_telnyx_balance_dialog.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/typography.h"

namespace zelmo {
namespace {

// The error is tested first, so a state that has failed reads as unavailable even if it also holds
// a value. An amount that does not parse gives "--" and not a misleading zero.
QString chipText(const state::AsyncValue<std::optional<BalanceChipValue>>& balance) {
    if (balance.hasError()) {
        return QStringLiteral("Balance unavailable");
    }
    if (!balance.hasValue()) {
        return QStringLiteral("Balance: ...");
    }
    const std::optional<BalanceChipValue>& value = balance.value();
    const std::optional<double> amount = DecimalText::parse(value ? value->balance : QString());
    if (!amount) {
        return QStringLiteral("Balance: --");
    }
    return QStringLiteral("Balance: ") + Fmt::money(*amount, value->currency);
}

}  // namespace

NavbarBalance::NavbarBalance(state::ProviderContainer& container, bool compact, QWidget* parent)
    : QToolButton(parent), m_container(container), m_compact(compact) {
    setObjectName(QStringLiteral("balanceChip"));
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setToolButtonStyle(compact ? Qt::ToolButtonTextOnly : Qt::ToolButtonTextBesideIcon);
    setIconSize(QSize(18, 18));
    if (compact) {
        QFont font = Typography::caption();
        font.setBold(true);
        setFont(font);
    } else {
        setFont(Typography::strong());
    }
    connect(this, &QToolButton::clicked, this, [this] { showTelnyxBalanceDialog(this, m_container); });
    m_balance = container.listen(telnyxBalanceProvider, [this](const auto&) { refresh(); });
    m_theme = container.listen(themeModeProvider, [this](const auto&) { refresh(); });
    // Fills the chip at once, so its first text does not wait for a change in either provider.
    refresh();
}

void NavbarBalance::refresh() {
    const AppTheme::Colors colors = m_container.notifier(themeModeProvider).theme().colors();
    setText(chipText(m_container.read(telnyxBalanceProvider)));
    // The compact chip is set to text only, so an icon would not be shown there.
    if (!m_compact) {
        setIcon(MaterialIcons::icon(u"account_balance_wallet", colors.primary));
    }
}

}  // namespace zelmo
