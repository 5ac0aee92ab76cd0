/*
 * Keeps one hidden chip alive as the lender of the menu.
 */
#include "features/softphone/presentation/phone_controls/hidden_number_menu.h"

namespace zelmo {

void HiddenNumberMenu::open(state::ProviderContainer& container, routing::Router& router, QWidget* host,
                            const std::optional<QString>& number, const PhoneNumberChipOptions& options,
                            const QPoint& globalPos) {
    // The QPointer is null before the first opening and after the host has destroyed the chip.
    if (m_chip) {
        m_chip->deleteLater();
    }
    m_chip = new PhoneNumberChip(container, router, number, options, host);
    m_chip->hide();
    m_chip->openMenuAt(globalPos);
}

}  // namespace zelmo
