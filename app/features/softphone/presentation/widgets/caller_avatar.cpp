/*
 * Draws a tinted disc with initials or a person icon, and around it a ring whose distance and
 * strength follow a pulse value. The pulse comes from outside through setPulse(); no timer or
 * animation runs here. The fixed size already has room for the ring at its widest, so pulsing
 * never changes the layout.
 */
#include "features/softphone/presentation/widgets/caller_avatar.h"

#include "core/utils/formatters/fmt.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/material_icons.h"

#include <QPainter>

namespace zelmo::detail {
namespace {

constexpr qreal kRingWidth = 2;
// Must match the spacing paintEvent() reaches at pulse 1, 4 + 2, or the ring could be cut off.
constexpr qreal kMaxSpacing = 6;

}  // namespace

CallerAvatar::CallerAvatar(int diameter, const std::optional<QString>& knownName, const QString& accessibleName,
                           QWidget* parent)
    : QWidget(parent), m_diameter(diameter), m_initials(knownName ? Fmt::initials(*knownName) : QString()) {
    setAccessibleName(accessibleName);
    setFixedSize(sizeHint());
}

QSize CallerAvatar::sizeHint() const {
    // A diameter of 96 gives 96 + 2 * (6 + 2) = 112.
    const int side = m_diameter + int(2 * (kMaxSpacing + kRingWidth));
    return {side, side};
}

void CallerAvatar::setPulse(qreal value) {
    m_pulse = qBound<qreal>(0, value, 1);
    update();
}

void CallerAvatar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    const QColor primary = palette().color(QPalette::Highlight);
    const qreal radius = m_diameter / 2.0;
    const qreal spacing = 4 + 2 * m_pulse;
    painter.setPen(QPen(AppColors::withOpacity(primary, 0.3 + 0.35 * m_pulse), kRingWidth));
    painter.setBrush(Qt::NoBrush);
    // This is the radius to the middle of the pen: for a diameter of 96 at full pulse it is 48 + 6
    // + 1 = 55, so the stroke ends at 56, half the widget's side.
    const qreal ring = radius + spacing + kRingWidth / 2;
    painter.drawEllipse(centre, ring, ring);

    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::withOpacity(primary, 0.14));
    painter.drawEllipse(centre, radius, radius);
    // Holds for a missing name and also for a name that yields no initials.
    if (m_initials.isEmpty()) {
        const int icon = m_diameter > 100 ? 56 : 44;
        MaterialIcons::icon(u"person", primary)
            .paint(&painter, QRect(int(centre.x()) - icon / 2, int(centre.y()) - icon / 2, icon, icon));
        return;
    }
    QFont font = this->font();
    font.setPixelSize(m_diameter > 100 ? 36 : 30);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(primary);
    painter.drawText(QRectF(centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius), Qt::AlignCenter, m_initials);
}

}  // namespace zelmo::detail
