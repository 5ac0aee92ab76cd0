/*
 * Clamps the left and top edges separately; max is applied last, so a pop-up larger than the
 * bounds starts at their top-left corner.
 */
#include "shared/widgets/popup_placement.h"

#include <algorithm>

namespace zelmo {

QRect PopupPlacement::inside(const QRect& bounds, const QRect& popup) {
    QRect placed = popup;
    // With bounds from 0 to 99, a pop-up 30 wide at 90 moves to 99 - 30 + 1 = 70 and ends on 99.
    placed.moveLeft(std::max(bounds.left(), std::min(popup.left(), bounds.right() - popup.width() + 1)));
    placed.moveTop(std::max(bounds.top(), std::min(popup.top(), bounds.bottom() - popup.height() + 1)));
    return placed;
}

}  // namespace zelmo
