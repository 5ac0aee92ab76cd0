/*
 * Chooses the contacts page's layout from the window's width and replaces the content only when
 * the width crosses a threshold. The width watcher calls applyWidth, which records the layout and
 * builds the matching page.
 */
#include "features/contacts/presentation/contacts_screen.h"

#include "features/contacts/presentation/contacts_desktop.h"
#include "features/contacts/presentation/mobile_contacts.h"
#include "shared/widgets/window_width_watcher.h"

#include <QVBoxLayout>

namespace zelmo {

ContactsScreen::ContactsScreen(state::ProviderContainer& container, routing::Router& router, QWidget* parent)
    : QWidget(parent), m_container(container), m_router(router) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_width = new WindowWidthWatcher(this, [this](int width) { applyWidth(width); });
}

void ContactsScreen::applyWidth(int width) {
    // 599 gives phone, 600 to 1199 desktop, and 1200 or more wide. Since m_layout starts as none,
    // the first call builds a page.
    const Layout wanted = width < kPhoneBelow ? Layout::phone : width < kDetailFrom ? Layout::desktop : Layout::wide;
    if (wanted == m_layout) {
        return;
    }
    m_layout = wanted;
    if (m_content) {
        // deleteLater leaves the old page alive until the event loop runs; hiding it keeps it from
        // sharing the layout with the new one.
        m_content->hide();
        m_content->deleteLater();
    }
    m_desktop = nullptr;
    m_mobile = nullptr;
    if (wanted == Layout::phone) {
        m_mobile = new MobileContacts(m_container, m_router);
        m_content = m_mobile;
    } else {
        m_desktop = new ContactsDesktop(m_container, m_router, wanted == Layout::wide);
        m_content = m_desktop;
    }
    layout()->addWidget(m_content);
}

}  // namespace zelmo
