#pragma once

#include <QRect>
#include <QStringList>

class QWidget;

namespace zelmo::test {

// What a person could not reach in a window or dialog as it is drawn now: every shown control
// (button, field, drop-down, switch, tab, table) that a floating layer (the softphone's corner, a
// toast, the incoming-call view) lies over, or that is cut off by the window's edge or by a part
// around it that does not scroll. Controls scrolled out of view inside a scrolling area are fine.
class LayoutAudit {
public:
    static QStringList faults(QWidget* window);
    // Whether `inner` (a dialog or pop-up, in global coordinates) lies inside the window `outer`.
    static bool inside(const QWidget* outer, const QRect& inner);
};

}  // namespace zelmo::test
