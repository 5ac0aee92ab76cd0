#pragma once

#include "shared/widgets/clock_driven_widget.h"

#include <QColor>

namespace zelmo {

class Clock;

// A small indeterminate progress ring: an arc turning once every 900 milliseconds, animated only
// while shown.
class Spinner : public ClockDrivenWidget {
    Q_OBJECT
public:
    static constexpr int kTurnMs = 900;

    Spinner(int size, QColor color, QWidget* parent = nullptr, Clock* clock = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
};

}  // namespace zelmo
