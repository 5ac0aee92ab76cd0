#include "shared/widgets/filter_chip.h"

#include "shared/widgets/app_colors.h"

#include <QPainter>
#include <QPainterPath>

namespace zelmo {
namespace {

constexpr int kPadX = 10;
constexpr int kHeight = 30;
constexpr int kCheck = 14;
constexpr int kCheckGap = 6;

QFont chipFont(QFont font) {
    font.setWeight(QFont::DemiBold);
    font.setPointSizeF(font.pointSizeF() * 0.92);
    return font;
}

}  // namespace

FilterChip::FilterChip(const QString& label, QWidget* parent) : QAbstractButton(parent) {
    setText(label);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize FilterChip::sizeHint() const {
    // Room for the check mark is kept either way, so selecting a chip does not move its neighbours.
    const QFontMetrics metrics(chipFont(font()));
    return {2 * kPadX + kCheck + kCheckGap + metrics.horizontalAdvance(text()), kHeight};
}

void FilterChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) {
        painter.setOpacity(0.5);
    }
    const QColor accent = palette().color(QPalette::Highlight);
    const QColor ink = palette().color(QPalette::WindowText);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(QPen(isChecked() ? AppColors::withOpacity(accent, 0.6) : palette().color(QPalette::Mid).darker(110), 1));
    painter.setBrush(isChecked() ? AppColors::withOpacity(accent, 0.14)
                                 : underMouse() ? AppColors::withOpacity(ink, 0.04) : QColor(Qt::transparent));
    painter.drawRoundedRect(box, 6, 6);

    qreal x = kPadX;
    if (isChecked()) {
        const qreal mid = height() / 2.0;
        QPainterPath tick;
        tick.moveTo(x + 1.5, mid + 0.5);
        tick.lineTo(x + 5.5, mid + 4.0);
        tick.lineTo(x + kCheck - 1.5, mid - 3.5);
        painter.setPen(QPen(accent, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(tick);
    }
    x += (kCheck + kCheckGap) / 2.0 * (isChecked() ? 2 : 1);
    painter.setFont(chipFont(font()));
    painter.setPen(isChecked() ? accent : ink);
    painter.drawText(QRectF(x, 0, width() - x - kPadX, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

}  // namespace zelmo
