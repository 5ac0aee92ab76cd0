/*
 * Flows items into runs, with arrange as the one routine that both measures and places them.
 * heightForWidth calls it to measure only; setGeometry calls it to place the items and then hands
 * the height to the owning widget. The layout owns its items until takeAt gives one away.
 */
#include "shared/widgets/wrap_layout.h"

#include <QWidget>

namespace zelmo {

WrapLayout::WrapLayout(int spacing, QWidget* parent, std::optional<int> lineSpacing)
    : QLayout(parent), m_lineSpacing(lineSpacing) {
    setSpacing(spacing);
    setContentsMargins(0, 0, 0, 0);
}

WrapLayout::~WrapLayout() {
    while (QLayoutItem* item = takeAt(0)) {
        delete item;
    }
}

void WrapLayout::addItem(QLayoutItem* item) { m_items.append(item); }

// Null for an index out of range is also what ends the destructor's loop once the list is empty.
QLayoutItem* WrapLayout::takeAt(int index) {
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

QSize WrapLayout::sizeHint() const {
    // One run: the width the items want when nothing limits it.
    int width = 0;
    int height = 0;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty()) {
            continue;
        }
        const QSize hint = item->sizeHint();
        // Spacing goes between items only: widths 50, 30 and 20 with a spacing of 8 give 116.
        width += (width > 0 ? spacing() : 0) + hint.width();
        height = qMax(height, hint.height());
    }
    const QMargins m = contentsMargins();
    return {width + m.left() + m.right(), height + m.top() + m.bottom()};
}

// At its narrowest the layout has one item to a run, so the largest single item counts, not the
// sum.
QSize WrapLayout::minimumSize() const {
    QSize size;
    for (QLayoutItem* item : m_items) {
        size = size.expandedTo(item->minimumSize());
    }
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

void WrapLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    const int needed = arrange(rect, true);
    // The layout around a widget takes only its minimum height into account, so the widget asks
    // for all its runs: otherwise the runs after the first would be cut off.
    if (QWidget* owner = parentWidget(); owner && owner->layout() == this && owner->minimumHeight() != needed) {
        // A new minimum height sets off another layout pass; the comparison above ends the rounds
        // once the heights agree.
        owner->setMinimumHeight(needed);
    }
}

// In a width of 100 with a spacing of 8, items 40, 40 and 30 wide and 20 high go to x = 0 and 48,
// then to a second run at y = 28, since 96 + 30 is over 100. The height returned is 48.
int WrapLayout::arrange(const QRect& rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int runHeight = 0;
    for (QLayoutItem* item : m_items) {
        if (item->isEmpty()) {
            continue;
        }
        const QSize hint = item->sizeHint();
        // An item at the start of a run stays there even if it is too wide, so no run is left
        // empty. QRect::right() is the last pixel inside, hence the + 1.
        if (x > area.x() && x + hint.width() > area.right() + 1) {
            x = area.x();
            y += runHeight + m_lineSpacing.value_or(spacing());
            runHeight = 0;
        }
        if (apply) {
            item->setGeometry(QRect(QPoint(x, y), hint));
        }
        x += hint.width() + spacing();
        runHeight = qMax(runHeight, hint.height());
    }
    const QMargins m = contentsMargins();
    return y + runHeight - rect.y() + m.bottom();
}

}  // namespace zelmo
