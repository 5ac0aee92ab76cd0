#pragma once

#include "features/voicemail/domain/voicemail.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace zelmo {

namespace state {
class ProviderContainer;
}
class VoicemailPlayer;

// One message in full: who called, its player, the automated results (chips, a low-confidence note,
// summary, transcription, suggested actions) and the three actions. The player belongs to the message:
// a new version of the same message refreshes the rest and keeps it playing.
class VoicemailDetail : public QWidget {
    Q_OBJECT
public:
    // Below this transcription confidence the automated results carry a warning.
    static constexpr double kLowConfidence = 0.65;

    VoicemailDetail(state::ProviderContainer& container, const Voicemail& voicemail, QWidget* parent = nullptr);

    // Shows a newer version of the same message.
    void setVoicemail(const Voicemail& voicemail);
    const Voicemail& voicemail() const { return m_voicemail; }

    VoicemailPlayer* player() const { return m_player; }
    QPushButton* retryButton() const { return m_retry; }
    QPushButton* completeButton() const { return m_complete; }
    QPushButton* archiveButton() const { return m_archive; }
    // The texts of the automated results as shown (chips, note, section bodies), for reading back.
    QStringList shownTexts() const;

private:
    void fill();

    state::ProviderContainer& m_container;
    Voicemail m_voicemail;
    QLabel* m_name;
    QLabel* m_number;
    VoicemailPlayer* m_player;
    QWidget* m_results;
    QPushButton* m_retry;
    QPushButton* m_complete;
    QPushButton* m_archive;
};

}  // namespace zelmo
