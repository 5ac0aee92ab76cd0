#pragma once

#include "core/router/nav_item.h"
#include "shared/widgets/shell/clock_animation.h"

#include "base/timer.h"

#include <QAbstractButton>

#include <memory>

namespace zelmo {

class Clock;
class SidebarBadge;

// One navigation entry of the sidebar: icon, label and badge when expanded; the icon alone with the
// small badge on its corner when collapsed, the label then shown as a hover tip after 400 ms.
class SidebarTile : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kTipDelay{400};

    SidebarTile(NavItem item, bool collapsed, Clock& clock, QWidget* parent = nullptr);

    const NavItem& item() const { return m_item; }
    bool isSelected() const { return m_selected; }
    // The selection highlight fades over 200 ms, unless `animate` is false.
    void setSelected(bool selected, bool animate = true);
    // The badge's count and what it counts ("12 unread messages"), which the tile's tooltip tells
    // while the badge shows.
    void setBadgeCount(int count, const QString& meaning = {});
    const SidebarBadge* badge() const { return m_badge; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void placeBadge();
    void showTip();

    NavItem m_item;
    bool m_collapsed;
    bool m_selected = false;
    Clock& m_clock;
    SidebarBadge* m_badge;
    ClockAnimation m_highlight;
    std::unique_ptr<Timer> m_tipTimer;
};

}  // namespace zelmo
