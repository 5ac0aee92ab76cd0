#pragma once

#include "features/softphone/presentation/phone_controls/hidden_number_menu.h"

namespace zelmo {

// The compact menu of a number clicked in a page's table, opened where it was clicked; the next
// click replaces it.
class TableNumberMenu {
public:
    TableNumberMenu(state::ProviderContainer& container, routing::Router& router, QWidget* page);

    void open(const QString& number, const QPoint& globalPos);

private:
    state::ProviderContainer& m_container;
    routing::Router& m_router;
    QWidget* m_page;
    HiddenNumberMenu m_menu;
};

}  // namespace zelmo
