#pragma once

#include "shared/widgets/shell/clock_animation.h"

#include <QWidget>

class QLabel;

namespace zelmo {

class Clock;

// The busy overlay's cover: a near-opaque dark layer over the whole window that takes every click
// and key, with the logo, the text and a progress bar in the middle. Fades in over 150 ms.
class BusyCover : public QWidget {
    Q_OBJECT
public:
    BusyCover(Clock& clock, QWidget* parent);

    void showText(const QString& text);
    QString text() const;
    qreal opacity() const { return m_fade.value(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QLabel* m_text;
    ClockAnimation m_fade;
};

}  // namespace zelmo
