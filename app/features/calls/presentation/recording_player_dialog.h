#pragma once

#include <QCoroTask>
#include <QDialog>
#include <QString>

#include <memory>
#include <optional>

class QPushButton;

namespace zelmo {

namespace state {
class ProviderContainer;
}
class AudioPlayerClient;
class InfoNote;
class RecordingPlayerControls;
class Spinner;

// Plays one call recording. Each opening asks the backend for a new short-lived link (an audited
// listen) and loads it into a player of its own, which closing the dialog releases; nothing about the
// link is kept. A failure to get the link or to load it, or a player error later (a link that expired
// while paused), shows its message in place of the controls until the dialog is closed.
class RecordingPlayerDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kWidth = 460;

    RecordingPlayerDialog(state::ProviderContainer& container, QString recordingId, QString title,
                          QWidget* parent = nullptr);
    ~RecordingPlayerDialog() override;

    // Opens the player over `context`'s page and completes once it has closed.
    static QCoro::Task<> show(QWidget* context, state::ProviderContainer& container, QString recordingId, QString title);

    bool isLoading() const { return m_loading; }
    const std::optional<QString>& failure() const { return m_failure; }
    RecordingPlayerControls* controls() const { return m_controls; }
    QPushButton* closeButton() const { return m_close; }

private:
    QCoro::Task<> _load();
    void fail(const QString& message);
    void render();

    state::ProviderContainer& m_container;
    const QString m_recordingId;
    std::unique_ptr<AudioPlayerClient> m_player;
    bool m_loading = true;
    std::optional<QString> m_failure;
    Spinner* m_spinner;
    InfoNote* m_error = nullptr;
    RecordingPlayerControls* m_controls = nullptr;
    QWidget* m_content;
    QPushButton* m_close;
};

}  // namespace zelmo
