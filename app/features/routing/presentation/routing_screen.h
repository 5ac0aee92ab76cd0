#pragma once

#include <QWidget>

class QPushButton;
class QStackedWidget;

namespace zelmo {

namespace routing {
class Router;
}
namespace state {
class ProviderContainer;
}
class AppTabBar;
class HolidaysTab;
class NumbersTab;
class RingGroupsTab;

// "/routing": what happens when someone calls one of the account's numbers, in three tabs: each
// number's routing, the ring groups and the holidays. Each tab scrolls its own list.
class RoutingScreen : public QWidget {
    Q_OBJECT
public:
    RoutingScreen(state::ProviderContainer& container, routing::Router& router, QWidget* parent = nullptr);

    AppTabBar* tabs() const { return m_tabs; }
    NumbersTab* numbersTab() const { return m_numbers; }
    RingGroupsTab* ringGroupsTab() const { return m_ringGroups; }
    HolidaysTab* holidaysTab() const { return m_holidays; }

protected:
    void changeEvent(QEvent* event) override;

private:
    // Icons in the text colour of the current theme.
    void applyIcons();

    QPushButton* m_refresh;
    AppTabBar* m_tabs;
    QStackedWidget* m_pages;
    NumbersTab* m_numbers;
    RingGroupsTab* m_ringGroups;
    HolidaysTab* m_holidays;
};

}  // namespace zelmo
