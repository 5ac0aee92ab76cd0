/*
 * Holds a periodic timer from the clock between show and hide; each tick calls update(), and
 * resetting the pointer on hide destroys the timer.
 */
#include "shared/widgets/clock_driven_widget.h"

#include "base/clock.h"

namespace zelmo {

ClockDrivenWidget::ClockDrivenWidget(Clock& clock, std::chrono::milliseconds frame, QWidget* parent)
    : QWidget(parent), m_clock(clock), m_frame(frame) {}

void ClockDrivenWidget::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    m_frames = m_clock.periodic(m_frame, [this] { update(); });
}

void ClockDrivenWidget::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    m_frames.reset();
}

}  // namespace zelmo
