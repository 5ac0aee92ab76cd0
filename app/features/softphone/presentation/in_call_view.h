#pragma once

#include "features/softphone/domain/softphone_state.h"

#include "base/timer.h"
#include "state/provider_subscription.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>

class QToolButton;

namespace zelmo {

namespace state {
class ProviderContainer;
}
class CallingAvatar;
class PlainLabel;
class SoftphoneController;

// The phone-style in-call view: who is on the line and for how long, six controls in two rows, the
// end-call button and the loudspeaker. Its loudspeaker starts off whatever was on before, and is
// switched off again when the view goes.
class MobileActiveCall : public QWidget {
    Q_OBJECT
public:
    MobileActiveCall(state::ProviderContainer& container, QWidget* parent = nullptr);
    ~MobileActiveCall() override;

    QCoro::Task<> _toggleSpeaker();
    QCoro::Task<> _showInCallKeypad();

    bool isSpeakerOn() const { return _speakerOn; }
    PlainLabel* statusLine() const { return m_status; }
    // The controls by their label ("Keypad", "Hold", "Add call", "Notes", "Mute", "Contacts").
    QToolButton* control(int index) const { return m_controls.value(index); }
    QToolButton* endButton() const { return m_end; }
    QToolButton* speakerButton() const { return m_speaker; }

private:
    SoftphoneController& controller() const;
    void render();

    state::ProviderContainer& m_container;
    bool _speakerOn = false;
    CallingAvatar* m_avatar;
    PlainLabel* m_name;
    PlainLabel* m_number;
    PlainLabel* m_status;
    QList<QToolButton*> m_controls;
    QToolButton* m_end;
    QToolButton* m_speaker;
    std::unique_ptr<Timer> m_tick;
    state::ProviderSubscription m_softphone;
};

}  // namespace zelmo
