#pragma once

#include <QRect>

namespace zelmo {

// Where a menu, pop-up or dialog goes so that all of it can be seen: moved (never resized) the least
// that brings it inside `bounds`; one larger than `bounds` keeps its top-left corner inside.
class PopupPlacement {
public:
    static QRect inside(const QRect& bounds, const QRect& popup);
};

}  // namespace zelmo
