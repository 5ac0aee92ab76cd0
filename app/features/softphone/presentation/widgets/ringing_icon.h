#pragma once

#include <QWidget>

namespace zelmo::detail {

// The ringing handset of the incoming-call status row, rocking a little with the pulse.
class RingingIcon : public QWidget {
    Q_OBJECT
public:
    explicit RingingIcon(int size, QWidget* parent = nullptr);

    // 0..1: tilts the icon by (value - 0.5) * 0.1 radians about its centre.
    void setPulse(qreal value);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_pulse = 0;
};

}  // namespace zelmo::detail
