#pragma once

#include "base/timer.h"

#include <QColor>
#include <QWidget>

#include <memory>

namespace zelmo {

class Clock;

// A thin progress bar for work of unknown length: a short segment sweeping across a faint track.
// Moves only while shown.
class IndeterminateBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSweepMs = 1200;

    IndeterminateBar(int width, QColor color, Clock& clock, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QColor m_color;
    Clock& m_clock;
    std::unique_ptr<Timer> m_frames;
};

}  // namespace zelmo
