/*
 * Paints a round control with a caption under it, picking its colours at each repaint from the
 * look and the enabled state. The look is fixed at construction, so showing another state takes a
 * new button. Whether an action was given decides if the button starts enabled.
 */
#include "features/softphone/presentation/widgets/call_button.h"

#include "core/theme/icon_size.h"

#include "shared/widgets/app_colors.h"
#include "shared/widgets/material_icons.h"

#include <QPainter>

namespace zelmo::detail {
namespace {

constexpr int kDiameter = 40;
constexpr int kCaptionGap = 4;

QFont captionFont(const QFont& base) {
    QFont font = base;
    font.setPointSizeF(7.5);  // ten pixels
    font.setWeight(QFont::DemiBold);
    return font;
}

}  // namespace

CallButton::CallButton(Look look, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent), m_look(std::move(look)) {
    setText(m_look.caption);
    setAccessibleName(m_look.caption);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    // Read before the function is moved into the connection below, which would leave nothing
    // reliable to test.
    setEnabled(bool(action));
    if (action) {
        connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] { action(); });
    }
}

QSize CallButton::sizeHint() const {
    const QFontMetrics metrics(captionFont(font()));
    // At least 48 wide, the circle with 4 pixels on each side; a caption 60 wide makes it 64.
    return {qMax(kDiameter + 8, metrics.horizontalAdvance(m_look.caption) + 4), kDiameter + kCaptionGap + metrics.height()};
}

void CallButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor slate = AppColors::muted();
    QColor fill = Qt::transparent;
    QColor iconColor = slate;
    QColor captionColor = slate;
    // The first match wins: a disabled button is grey even when its look is danger or active, and
    // danger beats active.
    if (!isEnabled()) {
        iconColor = captionColor = AppColors::inactive();
    } else if (m_look.danger) {
        fill = AppColors::danger();
        iconColor = AppColors::onColor();
        captionColor = AppColors::danger();
    } else if (m_look.active) {
        fill = AppColors::withOpacity(AppColors::brand(), 0.14);
        iconColor = captionColor = AppColors::brand();
    }
    const QRectF circle((width() - kDiameter) / 2.0, 0, kDiameter, kDiameter);
    // The hover wash lies under the fill, so on an active button both tints add up; a danger
    // button gets no wash and only darkens while held down.
    if (isEnabled() && (underMouse() || isDown()) && !m_look.danger) {
        painter.setBrush(AppColors::withOpacity(slate, 0.12));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(circle);
    }
    if (fill.alpha() > 0) {
        painter.setBrush(isDown() ? fill.darker(115) : fill);
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(circle);
    }
    const QRect iconRect(int(circle.center().x()) - IconSize::medium / 2, int(circle.center().y()) - IconSize::medium / 2, IconSize::medium, IconSize::medium);
    MaterialIcons::icon(m_look.icon, iconColor).paint(&painter, iconRect);
    painter.setFont(captionFont(font()));
    painter.setPen(captionColor);
    painter.drawText(QRect(0, kDiameter + kCaptionGap, width(), height() - kDiameter - kCaptionGap),
                     Qt::AlignHCenter | Qt::AlignTop, m_look.caption);
}

}  // namespace zelmo::detail
