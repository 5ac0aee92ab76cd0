/*
 * Sets up a QScrollArea around the given content, which it takes over, and styles it with one
 * style sheet.
 */
#include "shared/widgets/quiet_scroll_area.h"

namespace zelmo {

QuietScrollArea::QuietScrollArea(QWidget* content, Qt::Orientations scrolling, QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    // The content follows the viewport's size but does not shrink below its minimum; in a
    // direction without a bar, what exceeds the viewport is cut off.
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(scrolling & Qt::Horizontal ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(scrolling & Qt::Vertical ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    setWidget(content);
    // In the first rule the nested QWidgets are the viewport and the content. Style sheets reach
    // descendants, so scroll bars inside the content take this look too.
    setStyleSheet(QStringLiteral(
        "QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"
        "QScrollBar:horizontal { height: 8px; background: transparent; margin: 2px 0 0 0; }"
        "QScrollBar:vertical { width: 8px; background: transparent; margin: 0 0 0 2px; }"
        "QScrollBar::handle { background: palette(mid); border-radius: 3px; min-width: 24px; min-height: 24px; }"
        "QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }"
        "QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }"));
}

}  // namespace zelmo
