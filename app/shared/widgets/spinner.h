#pragma once

#include "base/timer.h"

#include <QColor>
#include <QWidget>

#include <memory>

namespace zelmo {

class Clock;

// A small indeterminate progress ring: an arc turning once every 900 milliseconds, animated only
// while shown.
class Spinner : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTurnMs = 900;

    Spinner(int size, QColor color, QWidget* parent = nullptr, Clock* clock = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    Clock& m_clock;
    QColor m_color;
    std::unique_ptr<Timer> m_frames;
};

}  // namespace zelmo
