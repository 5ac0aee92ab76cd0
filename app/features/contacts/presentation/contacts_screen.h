#pragma once

#include <QWidget>

namespace zelmo::routing {
class Router;
}
namespace zelmo::state {
class ProviderContainer;
}

namespace zelmo {

class ContactsDesktop;
class MobileContacts;
class WindowWidthWatcher;

// "/contacts": everyone the account calls and messages. By the window's width: the phone layout below
// 600 pixels, the desktop layout from 600, and from 1200 the desktop layout with the selected
// contact's detail beside a compact table.
class ContactsScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPhoneBelow = 600;
    static constexpr int kDetailFrom = 1200;

    ContactsScreen(state::ProviderContainer& container, routing::Router& router, QWidget* parent = nullptr);

    // The layout in use: one of the two is there.
    ContactsDesktop* desktop() const { return m_desktop; }
    MobileContacts* mobile() const { return m_mobile; }

private:
    enum class Layout { none, phone, desktop, wide };

    void applyWidth(int width);

    state::ProviderContainer& m_container;
    routing::Router& m_router;
    Layout m_layout = Layout::none;
    QWidget* m_content = nullptr;
    ContactsDesktop* m_desktop = nullptr;
    MobileContacts* m_mobile = nullptr;
    WindowWidthWatcher* m_width;
};

}  // namespace zelmo
