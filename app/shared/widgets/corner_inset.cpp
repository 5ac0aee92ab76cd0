#include "shared/widgets/corner_inset.h"

#include <algorithm>

namespace zelmo {

QMargins CornerInset::clearing(const QRect& page, const QRect& panel) {
    const QRect covered = page.intersected(panel);
    if (covered.isEmpty()) {
        return {};
    }
    // Pages are laid out for their width, and most scroll up and down: giving up height costs them
    // least. A panel taller than half the page takes a strip at its side instead.
    const int top = covered.bottom() - page.top() + 1;
    const int bottom = page.bottom() - covered.top() + 1;
    if (std::min(top, bottom) <= page.height() / 2) {
        return bottom <= top ? QMargins(0, 0, 0, bottom) : QMargins(0, top, 0, 0);
    }
    const int left = covered.right() - page.left() + 1;
    const int right = page.right() - covered.left() + 1;
    return right <= left ? QMargins(0, 0, right, 0) : QMargins(left, 0, 0, 0);
}

}  // namespace zelmo
