/*
 * Draws a muted dollar sign into a transparent pixmap and returns it as an icon.
 */
#include "features/telnyx_settings/presentation/widgets/dollar_prefix.h"

#include "shared/widgets/app_colors.h"
#include "shared/widgets/typography.h"

#include <QPainter>
#include <QPixmap>

namespace zelmo {

QIcon DollarPrefix::icon() {
    constexpr int kSide = 16;
    // The pixmap is 32 by 32 pixels with a ratio of 2, so painting still uses 16 by 16 logical
    // coordinates.
    QPixmap pixmap(QSize(kSide, kSide) * 2);
    pixmap.setDevicePixelRatio(2);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setFont(Typography::body());
    painter.setPen(AppColors::muted());
    painter.drawText(QRect(0, 0, kSide, kSide), Qt::AlignCenter, QStringLiteral("$"));
    return QIcon(pixmap);
}

}  // namespace zelmo
