#pragma once

#include "shared/widgets/clock_driven_widget.h"

#include <QColor>

namespace zelmo {

class Clock;

// A thin progress bar for work of unknown length: a short segment sweeping across a faint track.
// Moves only while shown.
class IndeterminateBar : public ClockDrivenWidget {
    Q_OBJECT
public:
    static constexpr int kSweepMs = 1200;

    IndeterminateBar(int width, QColor color, Clock& clock, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
};

}  // namespace zelmo
