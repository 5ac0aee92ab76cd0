#pragma once

#include "../softphone/recording_audio_player.h"
#include "stack_softphone.h"

#include "plugins/audio_player_plugin.h"
#include "supabase_testing/backend_test.h"

#include <QDateTime>
#include <QString>

#include <memory>

namespace zelmo::testing {

// The agent's softphone with the real WebRTC plug-in against the running stack, signed in and Ready
// on the gateway's token for the agent's own line. The ring tones are recorded instead of played,
// so that whatever the speaker plays is the far end, unless a test plays them with the audio-player
// plug-in itself. Every test ends with none of the call logs it made left live. These tests share
// the demo agent and the stand-in's provider account: they run one at a time.
class SoftphoneWithAudio : public BackendTest {
protected:
    static const QString kAgentLine;
    static constexpr double kHeard = 0.05;  // a peak (0..1) on the virtual speaker that is a tone being heard

    // Hooks for a test's own set-up: whether the tones play on the speaker, the stack as the app
    // sees it (e.g. through a proxy), and work before the agent signs in.
    virtual bool playsTones() const { return false; }
    virtual StackSoftphone::Stack stackForApp(StackSoftphone::Stack stack) { return stack; }
    virtual void beforeSignIn() {}

    void SetUp() override;
    void TearDown() override;

    // Every call log this test made is closed (or with voicemail), as the agent reads them.
    void expectNoLiveRows();
    QString status(const QString& callLogId);
    bool statusBecomes(const QString& callLogId, const char* expected);
    bool presenceBecomes(const char* expected);
    bool tonePlays(const char* file);
    // The stand-in decoded the agent's microphone tone on this call.
    bool farEndHearsAgent(const QString& standInCallId);
    bool agentHearsFarEnd() { return speakerSounds(8000); }
    // Something audible plays on the speaker from now on within `ms`.
    bool speakerSounds(int ms);
    void speakerFallsQuiet();
    bool callIsActive();
    // The stand-in calls the agent's line from `from`; gives the stand-in's call id. Waits until the
    // invite shows when `shown`.
    QString ringAgent(const char* from, bool media, bool shown = true);
    // The stand-in's record of the call with this id there ({} when unknown).
    Json standInCall(const QString& standInCallId);
    // The stand-in's own test endpoints on its provider API (/provider/...), with the API key; the
    // HTTP status.
    int provider(const QByteArray& method, const QString& path, const Json& body);

    QDateTime startedAt;
    std::unique_ptr<StackSoftphone> phone;
    std::unique_ptr<RecordingAudioPlayer> tones;
    std::unique_ptr<plugins::AudioPlayerPlugin> player;
};

}  // namespace zelmo::testing
