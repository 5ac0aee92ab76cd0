/*
 * Stacks a caption over a control handed in by the caller; adding the control to the layout makes
 * this widget its parent.
 */
#include "features/booking/presentation/booking_form_captioned.h"

#include "shared/widgets/plain_label.h"
#include "shared/widgets/typography.h"

#include <QVBoxLayout>

namespace zelmo {

BookingFormCaptioned::BookingFormCaptioned(const QString& caption, QWidget* control, QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(5);
    auto* label = new PlainLabel(caption, this);
    label->setFont(Typography::strong());
    // Ties the caption to the control, so a mnemonic in the caption would move the focus there.
    label->setBuddy(control);
    column->addWidget(label);
    column->addWidget(control);
}

}  // namespace zelmo
