#include "shared/widgets/choice_chip.h"

#include "shared/widgets/app_colors.h"

#include <QPainter>

namespace zelmo {
namespace {

constexpr int kPadX = 10;
constexpr int kHeight = 30;
constexpr int kIcon = 16;
constexpr int kIconGap = 6;

QFont chipFont(QFont font) {
    font.setWeight(QFont::DemiBold);
    font.setPointSizeF(font.pointSizeF() * 0.92);
    return font;
}

}  // namespace

ChoiceChip::ChoiceChip(const QIcon& icon, const QString& label, QWidget* parent) : QAbstractButton(parent) {
    setIcon(icon);
    setText(label);
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
}

QSize ChoiceChip::sizeHint() const {
    const QFontMetrics metrics(chipFont(font()));
    const int iconRoom = icon().isNull() ? 0 : kIcon + kIconGap;
    return {2 * kPadX + iconRoom + metrics.horizontalAdvance(text()), kHeight};
}

void ChoiceChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) {
        painter.setOpacity(0.5);
    }
    const QColor accent = palette().color(QPalette::Highlight);
    const QColor ink = palette().color(QPalette::WindowText);
    const bool chosen = isChecked();
    painter.setPen(QPen(chosen ? AppColors::withOpacity(accent, 0.6) : palette().color(QPalette::Mid).darker(110), 1));
    painter.setBrush(chosen ? AppColors::withOpacity(accent, 0.14)
                            : underMouse() ? AppColors::withOpacity(ink, 0.04) : QColor(Qt::transparent));
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);

    int x = kPadX;
    if (!icon().isNull()) {
        icon().paint(&painter, QRect(x, (height() - kIcon) / 2, kIcon, kIcon));
        x += kIcon + kIconGap;
    }
    painter.setFont(chipFont(font()));
    painter.setPen(chosen ? accent : ink);
    painter.drawText(QRect(x, 0, width() - x - kPadX + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}

}  // namespace zelmo
