#include "shared/widgets/choice_chip.h"

#include <QPainter>

namespace zelmo {
namespace {

constexpr int kIcon = 16;
constexpr int kIconGap = 6;

}  // namespace

ChoiceChip::ChoiceChip(const QIcon& icon, const QString& label, QWidget* parent) : ChipButton(label, parent) {
    setIcon(icon);
    setAttribute(Qt::WA_Hover);
}

QSize ChoiceChip::sizeHint() const { return sizeWithLead(icon().isNull() ? 0 : kIcon + kIconGap); }

void ChoiceChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintOutline(painter);
    int x = kPadX;
    if (!icon().isNull()) {
        icon().paint(&painter, QRect(x, (height() - kIcon) / 2, kIcon, kIcon));
        x += kIcon + kIconGap;
    }
    paintLabel(painter, QRect(x, 0, width() - x - kPadX + 1, height()));
}

}  // namespace zelmo
