/*
 * Draws a faint track and a brighter segment sweeping across it from left to right, repeating
 * every kSweepMs. Position depends only on the clock's time, so each paint stands alone.
 */
#include "shared/widgets/shell/indeterminate_bar.h"

#include "shared/widgets/app_colors.h"

#include "base/clock.h"

#include <QEasingCurve>
#include <QPainter>

namespace zelmo {

IndeterminateBar::IndeterminateBar(int width, QColor color, Clock& clock, QWidget* parent)
    : ClockDrivenWidget(clock, std::chrono::milliseconds(16), parent), m_color(std::move(color)) {
    setFixedSize(width, 3);
}

void IndeterminateBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF track(rect());
    painter.setBrush(AppColors::withOpacity(m_color, 0.22));
    painter.drawRoundedRect(track, 1.5, 1.5);
    // Phase from the clock's time, so the sweep needs no state of its own.
    const qreal phase = qreal(clock().now().toMSecsSinceEpoch() % kSweepMs) / kSweepMs;
    const qreal eased = QEasingCurve(QEasingCurve::InOutCubic).valueForProgress(phase);
    const qreal segment = track.width() * 0.4;
    // At width 160 the segment is 64 wide and runs from -64 through 48 at half way to 160. It is
    // outside the track at both ends, so the wrap does not show.
    const qreal left = -segment + eased * (track.width() + segment);
    painter.setClipRect(track);
    painter.setBrush(m_color);
    painter.drawRoundedRect(QRectF(left, 0, segment, track.height()), 1.5, 1.5);
}

}  // namespace zelmo
