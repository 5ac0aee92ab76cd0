#pragma once

#include "features/softphone/domain/active_call.h"
#include "features/softphone/domain/noise_cancellation_mode.h"

#include "state/provider_container.h"

#include <QWidget>

class QHBoxLayout;

namespace zelmo {
class Clock;
}

namespace zelmo::detail {

// The dock's body while a call is up: who, the number, ringing or the talk time, and the controls.
// Mute, hold, noise and the keypad work only once the call is live; End always does.
class ActiveCallPanel : public QWidget {
    Q_OBJECT
public:
    ActiveCallPanel(state::ProviderContainer& container, const ActiveCall& call, NoiseCancellationMode noise, Clock& clock,
                    QWidget* parent = nullptr);

    // Moves the talk time on.
    void tick();

private:
    void showTimePill();

    state::ProviderContainer& m_container;
    ActiveCall m_call;
    Clock& m_clock;
    QHBoxLayout* m_pills;
    QWidget* m_timePill = nullptr;
};

}  // namespace zelmo::detail
