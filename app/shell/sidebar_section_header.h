#pragma once

#include "shared/widgets/shell/clock_animation.h"

#include <QAbstractButton>

namespace zelmo {

class Clock;

// The heading of a navigation section in the expanded sidebar: the title, small and faint, and an
// arrow pointing down while the section is open and right while it is folded. Clicking it asks for
// the other state.
class SidebarSectionHeader : public QAbstractButton {
    Q_OBJECT
public:
    SidebarSectionHeader(const QString& title, bool folded, Clock& clock, QWidget* parent = nullptr);

    bool isFolded() const { return m_folded; }
    // Turns the arrow over 160 ms.
    void setFolded(bool folded);
    // The arrow's turn: 0 pointing down, -90 pointing right.
    qreal arrowAngle() const { return m_turn.value(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_folded;
    ClockAnimation m_turn;
};

}  // namespace zelmo
