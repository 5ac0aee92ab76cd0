#pragma once

#include "base/timer.h"

#include <QWidget>

#include <chrono>
#include <memory>

namespace zelmo {

class Clock;

// A widget whose picture follows the clock's time (a spinner, a pulse, a sweep): repainted every
// frame while shown and left alone while hidden. Subclasses paint from clock().now().
class ClockDrivenWidget : public QWidget {
    Q_OBJECT
protected:
    ClockDrivenWidget(Clock& clock, std::chrono::milliseconds frame, QWidget* parent);

    Clock& clock() const { return m_clock; }

    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    Clock& m_clock;
    std::chrono::milliseconds m_frame;
    std::unique_ptr<Timer> m_frames;
};

}  // namespace zelmo
