/*
 * Draws a three-quarter arc whose angle comes from the clock's time at each paint.
 */
#include "shared/widgets/spinner.h"

#include "base/clock.h"

#include <QPainter>

namespace zelmo {
Spinner::Spinner(int size, QColor color, QWidget* parent, Clock* clock)
    : ClockDrivenWidget(clock ? *clock : Clock::system(), std::chrono::milliseconds(33), parent),
      m_color(std::move(color)) {
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Spinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal pen = qMax(2.0, width() / 9.0);
    // The pen straddles its path, so half its width is taken off each side to avoid clipping.
    const QRectF ring = QRectF(rect()).adjusted(pen / 2, pen / 2, -pen / 2, -pen / 2);
    const qint64 phase = clock().now().toMSecsSinceEpoch() % kTurnMs;
    // Qt counts sixteenths of a degree, negative being clockwise: phase 225 gives -1440, a quarter
    // turn.
    const int start = int(-360.0 * 16 * qreal(phase) / kTurnMs);
    painter.setPen(QPen(m_color, pen, Qt::SolidLine, Qt::RoundCap));
    painter.drawArc(ring, start, 270 * 16);
}

}  // namespace zelmo
