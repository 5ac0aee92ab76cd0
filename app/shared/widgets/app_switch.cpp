/*
 * Paints a checkable button as a track with a knob at one end, and announces each click before the
 * state changes.
 */
#include "shared/widgets/app_switch.h"

#include "shared/widgets/app_colors.h"

#include <QPainter>

namespace zelmo {

AppSwitch::AppSwitch(QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Runs on a click, not on setChecked. Listeners get the wanted state while isChecked() still gives
// the old one. With clicks followed, a listener must not set the state itself, as the base call
// would then flip it back.
void AppSwitch::nextCheckState() {
    emit changeRequested(!isChecked());
    if (m_followsClicks) {
        QAbstractButton::nextCheckState();
    }
}

void AppSwitch::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) {
        painter.setOpacity(0.5);
    }
    // At the hinted size of 40 by 24 the track starts at (2, 2), which leaves room for the focus
    // ring.
    const QRectF track((width() - kWidth) / 2.0, (height() - kHeight) / 2.0, kWidth, kHeight);
    const QColor on = palette().color(QPalette::Highlight);
    painter.setPen(hasFocus() ? QPen(on.lighter(130), 2) : Qt::NoPen);
    painter.setBrush(isChecked() ? on : palette().color(QPalette::Mid).darker(115));
    painter.drawRoundedRect(track, kHeight / 2.0, kHeight / 2.0);
    constexpr qreal kInset = 3;
    const qreal knob = kHeight - 2 * kInset;
    // With that track the 14-pixel knob sits at x = 5 when off and at 38 - 3 - 14 = 21 when on.
    const qreal x = isChecked() ? track.right() - kInset - knob : track.left() + kInset;
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppColors::onColor());
    painter.drawEllipse(QRectF(x, track.top() + kInset, knob, knob));
}

}  // namespace zelmo
