#pragma once

#include "features/softphone/domain/softphone_state.h"

#include "base/timer.h"

#include <QWidget>

#include <functional>
#include <memory>

class QHBoxLayout;
class QPushButton;
class QStackedLayout;

namespace zelmo {

class CallingAvatar;
class Clock;
class PlainLabel;

// The calling centre's "Active call" card: an empty state without a call; otherwise the direction,
// who is on the line, how long, and the call's controls ("Done" once it has ended, with why a placed
// call never connected). Ticks once a second while a call is up so the running time advances.
class CallingCallPanel : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> toggleMute;
        std::function<void()> toggleHold;
        std::function<void()> hangup;
        std::function<void()> done;
    };

    CallingCallPanel(Clock& clock, Actions actions, QWidget* parent = nullptr);
    ~CallingCallPanel() override;

    void present(const SoftphoneState& state);

    // The pills shown: the direction in the header, then the status and "ON HOLD".
    QStringList pills() const;
    QPushButton* muteButton() const { return m_mute; }
    QPushButton* holdButton() const { return m_hold; }
    QPushButton* hangupButton() const { return m_hangup; }
    QPushButton* doneButton() const { return m_done; }
    bool showsCall() const;
    bool isTicking() const { return m_tick != nullptr; }

private:
    void render();

    Clock& m_clock;
    Actions m_actions;
    std::optional<ActiveCall> m_call;
    QStackedLayout* m_pages;
    QWidget* m_directionSlot;
    CallingAvatar* m_avatar;
    PlainLabel* m_name;
    PlainLabel* m_number;
    PlainLabel* m_line;
    QWidget* m_statusRow;
    QPushButton* m_mute;
    QPushButton* m_hold;
    QPushButton* m_hangup;
    QPushButton* m_done;
    std::unique_ptr<Timer> m_tick;
};

}  // namespace zelmo
