/*
 * Fades a picture of the old window out over the restyled one. run() takes the picture, applies
 * the theme and lays a child widget on top; a periodic timer then drives step(), which repaints it
 * until the fade is over and the widget deletes itself.
 */
#include "core/theme/theme_transition.h"

#include "base/clock.h"

#include <QPainter>

#include <algorithm>

namespace zelmo {

namespace {
constexpr std::chrono::milliseconds kFrame{16};
}

void ThemeTransition::run(QWidget& window, const std::function<void()>& apply, Clock& clock) {
    // Deleted at once rather than later, so that the picture taken below shows the window and not
    // a half-faded overlay.
    for (ThemeTransition* running : window.findChildren<ThemeTransition*>(Qt::FindDirectChildrenOnly)) {
        delete running;
    }
    if (!window.isVisible() || window.size().isEmpty()) {
        apply();
        return;
    }
    QPixmap oldLook = window.grab();
    apply();
    auto* transition = new ThemeTransition(window, std::move(oldLook), clock);
    transition->show();
}

ThemeTransition::ThemeTransition(QWidget& window, QPixmap oldLook, Clock& clock)
    : QWidget(&window), m_oldLook(std::move(oldLook)), m_clock(clock), m_startMs(clock.now().toMSecsSinceEpoch()) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(window.rect());
    raise();
    m_frames = m_clock.periodic(kFrame, [this] { step(); });
}

void ThemeTransition::step() {
    const qint64 elapsed = m_clock.now().toMSecsSinceEpoch() - m_startMs;
    // Worked out from the time elapsed, not from frames counted, so late ticks do not stretch the
    // fade: 50 ms gives 1 - 50/200 = 0.75. A clock set back is held at 1.
    m_opacity = std::clamp(1.0 - double(elapsed) / double(kDuration.count()), 0.0, 1.0);
    if (m_opacity <= 0.0) {
        m_frames.reset();
        deleteLater();
        return;
    }
    update();
}

void ThemeTransition::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setOpacity(m_opacity);
    painter.drawPixmap(rect(), m_oldLook);
}

}  // namespace zelmo
