/*
 * Swaps the one child of a placeholder widget; the slot needs its layout, as from layoutOf, before
 * replace can put a widget in.
 */
#include "shared/widgets/widget_slot.h"

#include <QVBoxLayout>
#include <QWidget>

namespace zelmo {

QVBoxLayout* WidgetSlot::layoutOf(QWidget* slot) {
    auto* layout = new QVBoxLayout(slot);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

void WidgetSlot::replace(QWidget* slot, QWidget* old, QWidget* replacement) {
    if (old) {
        old->hide();
        old->deleteLater();
    }
    if (replacement) {
        slot->layout()->addWidget(replacement);
    }
}

}  // namespace zelmo
