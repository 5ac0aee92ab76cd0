#pragma once

#include <QMargins>
#include <QRect>

namespace zelmo {

// How a page keeps its controls clear of a panel floating over it (the softphone's corner): the page
// gives up the strip below (or above) the panel, or, for a panel taller than half the page, the strip
// beside it. A panel that does not reach into the page costs nothing.
class CornerInset {
public:
    static QMargins clearing(const QRect& page, const QRect& panel);
};

}  // namespace zelmo
