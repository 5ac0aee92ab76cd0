#pragma once

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;

namespace zelmo {

namespace state {
class ProviderContainer;
}
class AppDropdown;
class AppSlider;
class AudioPlayerClient;
class RoundIconButton;
class InfoNote;
class Skeleton;

// Plays one voicemail message: fetches its link, downloads the audio into the temporary folder and
// plays the file. The player owns that file: closing it (destroying the widget) releases the audio
// player and deletes the file, and a download that only finishes after the player closed deletes its
// file at once. A failure is final for this player; showing the message again makes a new one.
class VoicemailPlayer : public QWidget {
    Q_OBJECT
public:
    VoicemailPlayer(state::ProviderContainer& container, QString voicemailId, QWidget* parent = nullptr);
    ~VoicemailPlayer() override;

    const QString& voicemailId() const { return m_voicemailId; }
    bool isLoading() const { return m_loading; }
    const std::optional<QString>& error() const { return m_error; }
    const std::optional<QString>& cachedPath() const { return m_path; }
    double speed() const { return m_speed; }

    AppSlider* positionSlider() const { return m_position; }
    RoundIconButton* playButton() const { return m_play; }
    QLabel* clockLabel() const { return m_clock; }
    AppSlider* volumeSlider() const { return m_volume; }
    AppDropdown* speedMenu() const { return m_speedMenu; }

    // Minutes (at least two digits) and seconds: 4 minutes 7.9 seconds is "04:07".
    static QString _clock(qint64 milliseconds);

protected:
    // The play button's icon is drawn in the theme's colour on the brand fill.
    void changeEvent(QEvent* event) override;

private:
    QCoro::Task<> _load();
    void setSpeed(double speed);
    void render();

    state::ProviderContainer& m_container;
    const QString m_voicemailId;
    std::unique_ptr<AudioPlayerClient> m_player;
    bool m_loading = true;
    std::optional<QString> m_error;
    std::optional<QString> m_path;
    double m_speed = 1.0;
    qint64 m_positionMs = 0;
    qint64 m_durationMs = 0;
    bool m_playing = false;

    Skeleton* m_progress;
    InfoNote* m_errorNote = nullptr;
    QWidget* m_controls;
    AppSlider* m_position;
    RoundIconButton* m_play;
    QLabel* m_clock;
    AppSlider* m_volume;
    AppDropdown* m_speedMenu;
};

}  // namespace zelmo
