/*
 * Raises or lowers the minimum height after each resize to fit the layout at the new width.
 */
#include "features/auth/presentation/widgets/width_aware_box.h"

#include <QLayout>
#include <QResizeEvent>

namespace zelmo {

void WidthAwareBox::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (layout() && layout()->hasHeightForWidth()) {
        const int needed = layout()->totalHeightForWidth(event->size().width());
        // Skips the call when nothing changed, sparing the parent another layout pass.
        if (needed != minimumHeight()) {
            setMinimumHeight(needed);
        }
    }
}

}  // namespace zelmo
