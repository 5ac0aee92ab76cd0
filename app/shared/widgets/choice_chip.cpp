/*
 * Draws a chip with an optional icon before its label; sizeHint and paintEvent count the same icon
 * size and gap, so a change to one needs the other to follow.
 */
#include "shared/widgets/choice_chip.h"

#include "core/theme/icon_size.h"

#include <QPainter>

namespace zelmo {
namespace {

constexpr int kIconGap = 6;

}  // namespace

ChoiceChip::ChoiceChip(const QIcon& icon, const QString& label, QWidget* parent) : ChipButton(label, parent) {
    setIcon(icon);
    setAttribute(Qt::WA_Hover);
}

QSize ChoiceChip::sizeHint() const { return sizeWithLead(icon().isNull() ? 0 : IconSize::small + kIconGap); }

void ChoiceChip::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintOutline(painter);
    int x = kPadX;
    // Without an icon the label starts right at the padding.
    if (!icon().isNull()) {
        icon().paint(&painter, QRect(x, (height() - IconSize::small) / 2, IconSize::small, IconSize::small));
        x += IconSize::small + kIconGap;
    }
    paintLabel(painter, QRect(x, 0, width() - x - kPadX + 1, height()));
}

}  // namespace zelmo
