#pragma once

#include <QRect>
#include <QStringList>

class QWidget;

namespace zelmo::test {

// What a person could not reach in a window or dialog as it is drawn now: every shown control
// (button, field, drop-down, switch, tab, table) that a floating layer (a toast, the incoming-call
// view) lies over, or that the softphone's corner lies over and that cannot be scrolled up clear of
// it; every control cut off by the window's edge or by a part around it that does not scroll; every
// table that can neither show nor scroll to its last column or row. Controls scrolled out of view
// inside a scrolling area are fine.
//
// Where the softphone's corner holds a column of its own (`cornerFloats` false), nothing of the page
// may lie under it at all, scrollable or not.
class LayoutAudit {
public:
    static QStringList faults(QWidget* window, bool cornerFloats = true);
    // What keeps a person from working `control` where the page stands now, without scrolling to it
    // first (scrolling it clear of the softphone's corner is fine).
    static QStringList faultsInView(QWidget* control);
    // Whether `inner` (a dialog or pop-up, in global coordinates) lies inside the window `outer`.
    static bool inside(const QWidget* outer, const QRect& inner);
};

}  // namespace zelmo::test
