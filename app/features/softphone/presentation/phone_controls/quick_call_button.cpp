/*
 * Draws a phone icon that follows the softphone's state and dials its number when clicked. Each
 * state change is stored and then repainted by refresh, while a click hands the stored state to
 * the static press, which table controls share. press checks readiness, dials, and opens the
 * calling page only after dialling has succeeded.
 */
#include "features/softphone/presentation/phone_controls/quick_call_button.h"

#include "core/notifications/app_toast.h"
#include "core/utils/async/while_alive.h"
#include "core/utils/phone/phone.h"
#include "features/softphone/presentation/phone_controls/softphone_line.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_tool_tip.h"

#include "routing/router.h"


namespace zelmo {

QuickCallButton::QuickCallButton(state::ProviderContainer& container, routing::Router& router,
                                 const std::optional<QString>& number, bool isDnc, const QString& tooltip,
                                 QWidget* parent)
    : QToolButton(parent), m_container(container), m_router(router), m_number(number), m_isDnc(isDnc),
      m_tooltip(tooltip) {
    setAutoRaise(true);
    setIconSize(QSize(18, 18));
    // Depends on the number alone, not on the line: a grey button for a dialable number can still
    // be pressed, and press then explains why no call is possible.
    setEnabled(Phone::isDialable(m_number) && !m_isDnc);
    connect(this, &QToolButton::clicked, this, [this] { press(this, m_container, m_router, m_line, m_number); });
    m_lineSubscription = container.listen(
        softphoneLineProvider,
        [this](const SoftphoneLineState& line) {
            m_line = line;
            refresh();
        },
        true);
}

bool QuickCallButton::isReady() const { return isReady(m_line); }

bool QuickCallButton::isReady(const SoftphoneLineState& line) {
    return line.status == SoftphoneLineState::Status::registered && !line.hasCall;
}

// The do-not-call text wins over readiness, and green needs both an enabled button and a ready
// line.
void QuickCallButton::refresh() {
    const bool ready = isReady();
    setToolTip(m_isDnc ? QStringLiteral("On the Do Not Call list") : ready ? plainToolTip(m_tooltip) : QStringLiteral("Softphone not ready"));
    const QColor color = isEnabled() && ready ? AppColors::success() : AppColors::inactive();
    // The icon keeps its colour when disabled: grey already says it cannot be used.
    QIcon icon;
    const QPixmap pixmap = MaterialIcons::icon(u"phone", color).pixmap(iconSize(), devicePixelRatioF());
    icon.addPixmap(pixmap, QIcon::Normal);
    icon.addPixmap(pixmap, QIcon::Disabled);
    setIcon(icon);
}

QCoro::Task<> QuickCallButton::press(QWidget* context, state::ProviderContainer& container, routing::Router& router,
                                     SoftphoneLineState line, std::optional<QString> number) {
    if (!isReady(line)) {
        // A call in progress is named first, as it also blocks a registered line. Otherwise the
        // status label is worked into a sentence: connecting gives "The softphone is connecting."
        AppToast::warning(context, line.hasCall ? QStringLiteral("Finish the current call first.")
                                                : QStringLiteral("The softphone is ") + line.statusLabel().toLower() +
                                                      QLatin1Char('.'));
        co_return;
    }
    try {
        // press does not judge the number; a missing one reaches dial as an empty string, so
        // callers disable their control beforehand.
        QCoro::Task<> dialling = container.notifier(softphoneLineProvider).dial(number.value_or(QString()));
        co_await whileAlive(context, std::move(dialling));
    } catch (const OwnerGone&) {
        // Passed on untouched, because the catch-all below would show a toast on the context
        // widget that has gone.
        throw;
    } catch (...) {
        AppToast::error(context, std::current_exception());
        co_return;
    }
    router.go(QStringLiteral("/calling"));
}

}  // namespace zelmo
