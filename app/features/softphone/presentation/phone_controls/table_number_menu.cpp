/*
 * Binds a page to one reusable number menu.
 */
#include "features/softphone/presentation/phone_controls/table_number_menu.h"

namespace zelmo {

TableNumberMenu::TableNumberMenu(state::ProviderContainer& container, routing::Router& router, QWidget* page)
    : m_container(container), m_router(router), m_page(page) {}

void TableNumberMenu::open(const QString& number, const QPoint& globalPos) {
    PhoneNumberChip::Options options;
    // The do-not-call and opt-out flags keep their false defaults, so a dialable number gets every
    // action enabled.
    options.compact = true;
    m_menu.open(m_container, m_router, m_page, number, options, globalPos);
}

}  // namespace zelmo
