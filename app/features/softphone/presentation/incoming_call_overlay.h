#pragma once

#include "features/softphone/domain/incoming_call.h"
#include "features/softphone/presentation/incoming_call_ui_state.h"

#include "state/provider_container.h"

#include <QCoroTask>
#include <QImage>
#include <QPointer>
#include <QWidget>

#include <chrono>
#include <memory>
#include <optional>

class QLabel;

namespace zelmo {

class Clock;
class Timer;
class WindowWidthWatcher;

namespace detail {
class AnswerButton;
class CallerAvatar;
class RingingIcon;
}  // namespace detail

// The full-window announcement of a ringing call: who calls and which of our lines, with Accept and
// Decline (also Enter and Escape). From 600 pixels wide a card over the dimmed page, below that the
// whole window. One answer at a time: a second press waits until the first has failed.
class IncomingCallOverlay : public QWidget {
    Q_OBJECT
public:
    // `backdrop`: the page this overlay covers, shown blurred behind the desktop card.
    IncomingCallOverlay(state::ProviderContainer& container, IncomingCall call, QWidget* backdrop,
                        QWidget* parent = nullptr);
    ~IncomingCallOverlay() override;

    const IncomingCall& call() const { return m_call; }
    // Newer details of the same invite; the answer in progress stays.
    void setCall(const IncomingCall& call);
    IncomingCallUiState uiState() const { return m_uiState; }
    const std::optional<QString>& errorText() const { return m_error; }
    bool isDesktopLayout() const { return m_desktop; }
    // Whether a blurred picture of the page lies behind the card.
    bool showsBlurredBackdrop() const { return m_desktop && !m_blurredBackdrop.isNull(); }

    // The name shown: a saved contact's, else "Unknown caller".
    QString displayedName() const;
    // What lies above this overlay (the softphone's corner), in its coordinates: the card stands clear
    // of it where the window has room.
    void keepClearOf(const QRect& area);

    QCoro::Task<> accept();
    QCoro::Task<> decline();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QCoro::Task<> answer(bool accepting);
    void announce();
    void captureBackdrop();
    void takeBackdrop();
    void applyWidth(int windowWidth);
    // Lays a picture of what is shown now over the overlay, to fade out over `duration` as the
    // rebuilt look fades in.
    void pictureCurrentLook(std::chrono::milliseconds duration);
    void build();
    QWidget* buildContent();
    void fitCard();
    void placeCard();
    void refresh();
    void pulse();

    state::ProviderContainer& m_container;
    IncomingCall m_call;
    Clock& m_clock;
    // False when the platform asks for animations to be disabled.
    bool m_animated = true;
    IncomingCallUiState m_uiState = IncomingCallUiState::ringing;
    std::optional<QString> m_error;
    bool m_desktop = true;
    bool m_built = false;
    std::chrono::milliseconds m_lookFade{0};
    qint64 m_pulseStart = 0;
    std::unique_ptr<Timer> m_pulseFrames;

    QPointer<QWidget> m_backdrop;
    QImage m_blurredBackdrop;
    bool m_capturePending = false;
    QPointer<QWidget> m_layer;
    QRect m_clearOf;
    QPointer<QWidget> m_content;
    QPointer<QLabel> m_status;
    QPointer<QLabel> m_errorLabel;
    QPointer<detail::RingingIcon> m_ringingIcon;
    QPointer<detail::CallerAvatar> m_avatar;
    QPointer<detail::AnswerButton> m_acceptButton;
    QPointer<detail::AnswerButton> m_declineButton;
};

}  // namespace zelmo
