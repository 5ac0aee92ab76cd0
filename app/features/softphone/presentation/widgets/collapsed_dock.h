#pragma once

#include "features/softphone/domain/softphone_state.h"
#include "features/softphone/presentation/widgets/raised_panel.h"

#include <functional>

class QLabel;

namespace zelmo {
class Clock;
class IconView;
}

namespace zelmo::detail {

// The dock folded into a pill: the call's colour and talk time while a call is up, else the
// registration's colour and a headset. A click unfolds it.
class CollapsedDock : public RaisedPanel {
    Q_OBJECT
public:
    CollapsedDock(const SoftphoneState& state, const Clock& clock, std::function<void()> onExpand,
                  QWidget* parent = nullptr);

    void tick();
    QString timeText() const;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::optional<ActiveCall> m_call;
    const Clock& m_clock;
    std::function<void()> m_onExpand;
    QLabel* m_time = nullptr;
};

}  // namespace zelmo::detail
