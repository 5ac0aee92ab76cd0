#pragma once

#include "shared/widgets/shell/clock_animation.h"

#include <QPointer>
#include <QWidget>

#include <chrono>

namespace zelmo {
class Clock;
}

namespace zelmo::detail {

// The softphone's bottom-right corner, holding the dock or the dial pad. When one takes the other's
// place the old one fades out and the new one in, while the corner's size moves from the old panel's
// size to the new one's with its bottom-right corner kept where it is. The panel's own size changes
// move the same way. The panel keeps its full size inside and is cut by the corner while it moves.
class CornerSwitcher : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kFade{180};
    static constexpr std::chrono::milliseconds kResize{220};

    CornerSwitcher(Clock& clock, QWidget* parent);

    // Shows `panel` (taken over here) in place of the one shown; the old one is deleted. With none the
    // corner empties at once, and the next panel appears at its own size without a transition.
    void setPanel(QWidget* panel);
    QWidget* panel() const { return m_panel; }

    // Where the corner's bottom-right point lies in the parent.
    void setAnchor(const QPoint& bottomRight);
    // Follows a change of the panel's size.
    void panelResized();

    bool isResizing() const { return m_resize.isRunning(); }

private:
    void resizeTowards(const QSize& size);
    void place(const QSize& size);
    void hangChildren();

    ClockAnimation m_resize;
    Clock& m_clock;
    QPointer<QWidget> m_panel;
    QPoint m_anchor;
    QSize m_from;
    QSize m_to;
};

}  // namespace zelmo::detail
