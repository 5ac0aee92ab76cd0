#pragma once

#include "features/softphone/domain/active_call.h"

#include <QWidget>

#include <functional>

namespace zelmo {
class Clock;
}

namespace zelmo::detail {

// The dock's body after a call: who it was with, the talk time, and the way to record its outcome
// or move on.
class WrapUpPanel : public QWidget {
    Q_OBJECT
public:
    WrapUpPanel(const ActiveCall& call, const Clock& clock, std::function<void()> onAddDisposition,
                std::function<void()> onSkip, QWidget* parent = nullptr);
};

}  // namespace zelmo::detail
