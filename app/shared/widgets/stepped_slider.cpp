/*
 * Maps a slider that counts step positions from 0 to values that start at the minimum. Dragging
 * goes through moved, which derives the value and emits it, while setValue goes the other way and
 * stays silent. The value is held apart from the thumb's position, because it may lie between
 * steps.
 */
#include "shared/widgets/stepped_slider.h"

#include "shared/widgets/app_slider.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/typography.h"

#include <QHBoxLayout>

#include <algorithm>
#include <cmath>

namespace zelmo {

SteppedSlider::SteppedSlider(int minimum, int maximum, int step, QString suffix, QWidget* parent)
    : QWidget(parent),
      m_minimum(minimum),
      m_step(std::max(1, step)),
      m_suffix(std::move(suffix)),
      m_value(minimum),
      m_slider(new AppSlider),
      m_label(new PlainLabel) {
    // For 5 to 120 in fives the positions run from 0 to 23; a remainder in the division is
    // dropped.
    m_slider->setRange(0, (maximum - minimum) / m_step);
    m_slider->setPageStep(1);
    m_label->setFont(Typography::strong());
    // Room for the widest value, so the track does not jump as the label changes.
    m_label->setMinimumWidth(m_label->fontMetrics().horizontalAdvance(QString::number(maximum * 10) + m_suffix));
    m_label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    row->addWidget(m_slider, 1);
    row->addWidget(m_label);
    connect(m_slider, &QSlider::valueChanged, this, &SteppedSlider::moved);
    setValue(minimum);
}

void SteppedSlider::setValue(int value) {
    m_value = value;
    // With that range a value of 12 gives 1.4, so the thumb rests at position 1 while the label
    // reads 12.
    const int nearest = int(std::lround(double(value - m_minimum) / m_step));
    // Unblocked, the thumb's move would reach moved and replace the stored 12 with 10.
    const QSignalBlocker quiet(m_slider);
    m_slider->setValue(std::clamp(nearest, m_slider->minimum(), m_slider->maximum()));
    m_label->setText(valueText());
}

QString SteppedSlider::valueText() const {
    return QString::number(m_value) + m_suffix;
}

void SteppedSlider::moved(int position) {
    m_value = m_minimum + position * m_step;
    m_label->setText(valueText());
    emit valueChanged(m_value);
}

}  // namespace zelmo
