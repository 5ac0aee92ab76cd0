#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;

namespace zelmo {

class AppSlider;
class RoundIconButton;
class AudioPlayerClient;

// The recording player's controls over a loaded player: a position slider with the position and the
// length under it, ten seconds back, play/pause/replay, ten seconds ahead, and the speed buttons. They
// follow what the player reports and send every choice straight to it.
class RecordingPlayerControls : public QWidget {
    Q_OBJECT
public:
    static constexpr qint64 kSkipMs = 10'000;

    explicit RecordingPlayerControls(AudioPlayerClient& player, QWidget* parent = nullptr);

    AppSlider* slider() const { return m_slider; }
    RoundIconButton* mainButton() const { return m_main; }
    QToolButton* backButton() const { return m_back; }
    QToolButton* forwardButton() const { return m_forward; }
    QList<QPushButton*> speedButtons() const { return m_speeds; }
    QString positionText() const;
    QString lengthText() const;

protected:
    // The play button's icon is drawn in the theme's colour on the brand fill.
    void changeEvent(QEvent* event) override;

private:
    enum class MainAction { wait, replay, pause, play };
    MainAction mainAction() const;
    void pressMain();
    void seek(qint64 positionMs);
    void render();

    AudioPlayerClient& m_player;
    AppSlider* m_slider;
    QLabel* m_position;
    QLabel* m_length;
    QToolButton* m_back;
    RoundIconButton* m_main;
    QToolButton* m_forward;
    QList<QPushButton*> m_speeds;
    qint64 m_positionMs = 0;
    qint64 m_durationMs = 0;
    bool m_playing = false;
    bool m_completed = false;
    QString m_status;
};

}  // namespace zelmo
