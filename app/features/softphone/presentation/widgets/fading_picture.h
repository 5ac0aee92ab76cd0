#pragma once

#include "shared/widgets/shell/clock_animation.h"

#include <QPixmap>
#include <QWidget>

#include <chrono>

namespace zelmo {
class Clock;
}

namespace zelmo::detail {

// A picture of part of a widget as it looked just before a change, laid over that place and faded
// out while the new look fades in underneath, so the change reads as one cross-fade. It lets clicks
// through and goes away when it has faded.
class FadingPicture : public QWidget {
    Q_OBJECT
public:
    // Call before changing what `area` of `host` shows; `incoming` (the widget with the new look, may
    // be null) fades in over the same time. A picture still fading in `host` is part of the new one.
    static FadingPicture* crossFade(QWidget* host, const QRect& area, QWidget* incoming, Clock& clock,
                                    std::chrono::milliseconds duration);

    qreal opacity() const { return m_opacity; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    FadingPicture(QWidget* host, const QRect& area, Clock& clock, std::chrono::milliseconds duration);

    QPixmap m_picture;
    qreal m_opacity = 1;
    ClockAnimation m_animation;
};

}  // namespace zelmo::detail
