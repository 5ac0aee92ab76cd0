/*
 * Keeps a group of fields in one box layout and switches only its direction, so the same widgets
 * move between side by side and stacked.
 */
#include "features/booking/presentation/booking_form_row.h"

#include <QBoxLayout>

namespace zelmo {

BookingFormRow::BookingFormRow(std::initializer_list<QWidget*> fields, QWidget* parent)
    : QWidget(parent), m_layout(new QBoxLayout(QBoxLayout::LeftToRight, this)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(kGap);
    for (QWidget* field : fields) {
        addField(field);
    }
}

// Top alignment keeps fields of different heights level at their upper edge.
void BookingFormRow::addField(QWidget* field) { m_layout->addWidget(field, 1, Qt::AlignTop); }

void BookingFormRow::setStacked(bool stacked) {
    m_layout->setDirection(stacked ? QBoxLayout::TopToBottom : QBoxLayout::LeftToRight);
}

bool BookingFormRow::isStacked() const { return m_layout->direction() == QBoxLayout::TopToBottom; }

}  // namespace zelmo
