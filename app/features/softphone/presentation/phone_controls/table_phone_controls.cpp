/*
 * Gives a painted table its call buttons and number menu without a widget per row. One
 * subscription stores the line state, callAction turns it into a cell, and call and openMenu pass
 * presses on to QuickCallButton::press and the hidden chip.
 */
#include "features/softphone/presentation/phone_controls/table_phone_controls.h"

#include "core/utils/phone/phone.h"
#include "features/softphone/presentation/phone_controls/quick_call_button.h"
#include "features/softphone/presentation/phone_controls/softphone_line.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/material_icons.h"

namespace zelmo {

TablePhoneControls::TablePhoneControls(state::ProviderContainer& container, routing::Router& router, QWidget* table)
    : QObject(table),
      m_container(container),
      m_router(router),
      m_table(table),
      m_ready(MaterialIcons::icon(u"phone", AppColors::success())),
      m_notReady(MaterialIcons::icon(u"phone", AppColors::inactive())) {
    m_lineSubscription = container.listen(
        softphoneLineProvider,
        [this](const SoftphoneLineState& line) {
            // hasCall is compared separately because readiness can miss it: a reconnecting line
            // that gains a call is not ready before or after. Connecting to registering changes
            // neither, so no repaint is asked for.
            const bool changed = QuickCallButton::isReady(line) != QuickCallButton::isReady(m_line) ||
                                 line.hasCall != m_line.hasCall;
            // Stored before the signal, as slots that rebuild their cells through callAction read
            // m_line.
            m_line = line;
            if (changed) {
                emit lineChanged();
            }
        },
        true);
}

bool TablePhoneControls::isReady() const { return QuickCallButton::isReady(m_line); }

CellAction TablePhoneControls::callAction(const QString& id, const std::optional<QString>& number, bool isDnc,
                                          const QString& tooltip) const {
    return callAction(id, Phone::isDialable(number), isDnc, tooltip);
}

CellAction TablePhoneControls::callAction(const QString& id, bool dialable, bool isDnc, const QString& tooltip) const {
    // Readiness only picks the icon and tip, so a press on a grey but enabled button still reaches
    // call and its warning.
    const bool enabled = dialable && !isDnc;
    const QString tip = isDnc ? QStringLiteral("On the Do Not Call list")
                        : isReady() ? tooltip
                                    : QStringLiteral("Softphone not ready");
    return CellAction{id, enabled && isReady() ? m_ready : m_notReady, tip, enabled};
}

void TablePhoneControls::call(const std::optional<QString>& number) {
    // Passes the line as it is at the press, not as it was when the cell was built.
    QuickCallButton::press(m_table, m_container, m_router, m_line, number);
}

void TablePhoneControls::openMenu(const std::optional<QString>& number, const PhoneNumberChipOptions& options,
                                  const QPoint& globalPos) {
    m_menu.open(m_container, m_router, m_table, number, options, globalPos);
}

}  // namespace zelmo
