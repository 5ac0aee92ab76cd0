#pragma once

#include "shared/widgets/clock_driven_widget.h"

#include <optional>

namespace zelmo {

class Clock;

// A loading placeholder bar whose colour pulses between the text colour at 6% and at 12% opacity,
// 1.1 seconds each way. Pulses only while shown; every bar on screen pulses in step.
class Skeleton : public ClockDrivenWidget {
    Q_OBJECT
public:
    static constexpr int kSweepMs = 1100;

    Skeleton(qreal height, std::optional<qreal> width = std::nullopt, qreal radius = 6, QWidget* parent = nullptr,
             Clock* clock = nullptr);

    // The animation value now: 0 at the faint end, 1 at the strong end.
    qreal pulse() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_radius;
};

}  // namespace zelmo
