/*
 * Draws a name's initials centred on a disc in a faint brand tint, repainting when setName() is
 * called.
 */
#include "features/softphone/presentation/widgets/calling_avatar.h"

#include "core/utils/formatters/fmt.h"
#include "shared/widgets/app_colors.h"

#include <QPainter>

namespace zelmo {

CallingAvatar::CallingAvatar(int diameter, QWidget* parent) : QWidget(parent), m_diameter(diameter) {
    setFixedSize(diameter, diameter);
}

void CallingAvatar::setName(const QString& name) {
    m_initials = Fmt::initials(name);
    setAccessibleName(name);
    update();
}

void CallingAvatar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::withOpacity(AppColors::brand(), 0.14));
    // Half a pixel in on each side keeps the smoothed edge inside the widget.
    painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
    QFont font = this->font();
    // Scales with the disc in whole pixels: 72 * 3 / 8 = 27.
    font.setPixelSize(m_diameter * 3 / 8);
    font.setWeight(QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(AppColors::brand());
    painter.drawText(rect(), Qt::AlignCenter, m_initials);
}

}  // namespace zelmo
