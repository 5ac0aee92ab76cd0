#pragma once

#include "core/notifications/toast_action.h"
#include "core/notifications/toast_bar.h"
#include "core/notifications/toast_kind.h"

#include "base/timer.h"

#include <QObject>
#include <QPointer>
#include <QRect>

#include <chrono>
#include <memory>

class QWidget;

namespace zelmo {

class Clock;
class ToastLane;

// The place a window shows its toasts: one at a time, floating at the bottom of the window (in the
// lane the page keeps free for them, when it has one), or at the top of a modal dialog open over the
// window when what it is about lies in that dialog, gone after four seconds. The root window creates one; AppToast finds it from any widget inside.
class ToastHost : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kDuration{4000};
    static constexpr int kBarWidth = 520;
    static constexpr int kMargin = 12;
    // How far past its rectangle a toast draws its shadow.
    static constexpr int kShadowReach = 24;

    explicit ToastHost(QWidget* window, Clock* clock = nullptr);
    ~ToastHost() override;

    // The host of the window `context` is shown in, if that window has one.
    static ToastHost* of(const QWidget* context);

    // Replaces the toast on screen, if any, at once. Pressing the action's button closes the toast. A
    // toast about something in a dialog of the window (`context` lies in it) shows in that dialog.
    void show(ToastKind kind, const QString& message, const ToastAction& action = {}, const QWidget* context = nullptr);
    ToastBar* current() const { return m_current; }
    // Takes the toast on screen away at once, e.g. when the user it spoke to signs out.
    void dismiss();

    // Who the window speaks to: changes with every session (see endSession), so that what was started
    // for one user is never told to the next.
    int audience() const { return m_audience; }
    // The session shown so far has ended: takes its toast away and starts a new audience.
    void endSession() {
        dismiss();
        ++m_audience;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The dialog the toast was shown in went away before the toast: it goes on in the window.
    void bringBackToTheWindow();

    void place();
    // The toast's rectangle with its shadow: what must be repainted where it was.
    QRect drawnArea() const;

    QWidget* m_window;
    Clock& m_clock;
    QPointer<ToastBar> m_current;
    QPointer<ToastLane> m_lane;
    std::unique_ptr<Timer> m_hideTimer;
    int m_audience = 0;
};

}  // namespace zelmo
