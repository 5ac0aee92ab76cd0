/*
 * Draws a rounded placeholder bar whose opacity is worked out afresh from the clock at each paint,
 * so no animation progress is stored. Without a clock of its own it runs on the system clock.
 */
#include "shared/widgets/skeleton.h"

#include "base/clock.h"
#include "shared/widgets/app_colors.h"

#include <QPainter>

#include <cmath>

namespace zelmo {
Skeleton::Skeleton(qreal height, std::optional<qreal> width, qreal radius, QWidget* parent, Clock* clock)
    : ClockDrivenWidget(clock ? *clock : Clock::system(), std::chrono::milliseconds(33), parent), m_radius(radius) {
    setFixedHeight(int(std::ceil(height)));
    if (width) {
        setFixedWidth(int(std::ceil(*width)));
    } else {
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    }
}

qreal Skeleton::pulse() const {
    // Phase from the clock's time rather than from when the bar appeared, so bars stay in step.
    const qint64 position = clock().now().toMSecsSinceEpoch() % (2 * kSweepMs);
    // A triangle wave over two sweeps: at 550 ms t is 0.5, and at 1650 ms t is 1.5, which folds
    // back to 0.5.
    const qreal t = qreal(position) / kSweepMs;
    return t <= 1 ? t : 2 - t;
}

void Skeleton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::withOpacity(palette().color(QPalette::WindowText), 0.06 + 0.06 * pulse()));
    painter.drawRoundedRect(QRectF(rect()), m_radius, m_radius);
}

}  // namespace zelmo
