/*
 * Paints a three-stop diagonal gradient over the whole widget and lays two radial glows on top,
 * stronger in dark mode. Dark or light is worked out from the palette at each paint, so no state
 * is kept and a palette change needs just a repaint.
 */
#include "features/auth/presentation/widgets/login_backdrop.h"

#include "core/theme/theme_colors.h"
#include "shared/widgets/app_colors.h"

#include <QEvent>
#include <QPainter>
#include <QRadialGradient>

namespace zelmo {
namespace {

void glow(QPainter& painter, QPointF centre, qreal radius, QColor color) {
    QRadialGradient gradient(centre, radius);
    gradient.setColorAt(0, color);
    color.setAlpha(0);
    gradient.setColorAt(1, color);
    // Beyond the radius the gradient continues with its last, fully transparent colour, so the
    // corners of this square add nothing.
    painter.fillRect(QRectF(centre - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius)), gradient);
}

}  // namespace

// Tells Qt not to clear the background first; this holds because the base gradient covers the full
// rectangle.
LoginBackdrop::LoginBackdrop(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_OpaquePaintEvent); }

bool LoginBackdrop::isDark() const { return palette().color(QPalette::Window).lightness() < 128; }

void LoginBackdrop::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF area(rect());
    const bool dark = isDark();
    QLinearGradient base(area.topLeft(), area.bottomRight());
    const std::array<QColor, 3> stops = ThemeColors::backdrop(dark);
    base.setColorAt(0, stops[0]);
    base.setColorAt(0.55, stops[1]);
    base.setColorAt(1, stops[2]);
    painter.fillRect(area, base);

    // Scales the glows with the longer side: at 1000 by 600 the reach is 550, the first glow is
    // centred at (120, 60), and the second at (920, 570) has a radius of 495.
    const qreal reach = qMax(area.width(), area.height()) * 0.55;
    glow(painter, QPointF(area.width() * 0.12, area.height() * 0.1), reach,
         AppColors::withOpacity(AppColors::brand(), dark ? 0.28 : 0.16));
    glow(painter, QPointF(area.width() * 0.92, area.height() * 0.95), reach * 0.9,
         AppColors::withOpacity(AppColors::info(), dark ? 0.22 : 0.10));
}

void LoginBackdrop::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        update();
    }
}

}  // namespace zelmo
