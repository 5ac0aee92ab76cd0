#include "shared/widgets/filter_chip.h"

#include <QPainter>
#include <QPainterPath>

namespace zelmo {
namespace {

constexpr int kCheck = 14;
constexpr int kCheckGap = 6;

}  // namespace

FilterChip::FilterChip(const QString& label, QWidget* parent) : ChipButton(label, parent) {}

QSize FilterChip::sizeHint() const {
    // Room for the check mark is kept either way, so selecting a chip does not move its neighbours.
    return sizeWithLead(kCheck + kCheckGap);
}

void FilterChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintOutline(painter);
    qreal x = kPadX;
    if (isChecked()) {
        const qreal mid = height() / 2.0;
        QPainterPath tick;
        tick.moveTo(x + 1.5, mid + 0.5);
        tick.lineTo(x + 5.5, mid + 4.0);
        tick.lineTo(x + kCheck - 1.5, mid - 3.5);
        painter.setPen(QPen(accent(), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(tick);
    }
    x += (kCheck + kCheckGap) / 2.0 * (isChecked() ? 2 : 1);
    paintLabel(painter, QRectF(x, 0, width() - x - kPadX, height()));
}

}  // namespace zelmo
