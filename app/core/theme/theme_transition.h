#pragma once

#include "base/timer.h"

#include <QPixmap>
#include <QWidget>

#include <chrono>
#include <functional>
#include <memory>

namespace zelmo {

class Clock;

// Animates a change of theme over a window: the window as it looked before the change is laid over
// it and fades out linearly, so every colour moves from the old theme to the new one at once
// without restyling the widgets on every frame.
class ThemeTransition : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDuration{200};

    // Applies the new theme with `apply` and fades from the old look. A window that is not shown
    // just changes; a transition still running on `window` is replaced.
    static void run(QWidget& window, const std::function<void()>& apply, Clock& clock);

    // How much of the old look still shows, from 1 down to 0.
    double oldLookOpacity() const { return m_opacity; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ThemeTransition(QWidget& window, QPixmap oldLook, Clock& clock);
    void step();

    QPixmap m_oldLook;
    Clock& m_clock;
    qint64 m_startMs;
    double m_opacity = 1.0;
    std::unique_ptr<Timer> m_frames;
};

}  // namespace zelmo
