#pragma once

#include "engine/binary_messenger.h"
#include "engine_testing/sound_probe.h"
#include "features/softphone/application/softphone_controller.h"
#include "platform/webrtc_client.h"
#include "plugins/webrtc_plugin.h"
#include "shared/providers/audio_player_factory_provider.h"

#include "base/json.h"
#include "state/provider_container.h"
#include "supabase/supabase_client.h"

#include <QNetworkAccessManager>
#include <QString>

#include <memory>
#include <optional>

namespace zelmo::testing {

// The softphone as the desktop application wires it (the real session, controller, repositories and
// WebRTC plug-in) against the running local stack: the gateway and the telephony stand-in program
// with its media peer and control server. The virtual microphone hears a 660 Hz tone for as long as
// this lives; the stand-in answers with its 440 Hz tone. Runs under scripts/with-desktop-services.
class StackSoftphone {
public:
    // Where the stack listens, as `backend/run start` writes it into its env file.
    struct Stack {
        QString backendUrl;
        QString anonKey;
        QString signallingHost;  // host:port
        QString controlUrl;
        // Nothing (and the missing variable in `problem`) when the environment lacks one.
        static std::optional<Stack> fromEnvironment(QString* problem);
    };

    // `tones` makes the ring tones' players; by default none play (tests and benchmarks plug in
    // their own).
    explicit StackSoftphone(const Stack& stack, AudioPlayerFactory tones = {});
    ~StackSoftphone();
    StackSoftphone(const StackSoftphone&) = delete;
    StackSoftphone& operator=(const StackSoftphone&) = delete;

    // Ends the controller (and any call it has) and the plug-ins; the messengers stay for whatever
    // their owner installed on them. The destructor does it too.
    void shutDown();

    // Signs in through the session, as the login screen does, and registers the softphone. Empty
    // when it is Ready, else what went wrong.
    QString signInAndRegister(const QString& email, const QString& password);

    SoftphoneController& controller() { return container->notifier(softphoneControllerProvider); }
    SoftphoneState state() { return container->read(softphoneControllerProvider); }

    // What the signed-in agent reads of a call log ({} when none) and of its own presence.
    Json callLog(const QString& callLogId);
    QString presence();

    // The stand-in's control server: GET or POST with a JSON body; the reply's JSON ({} when none).
    Json control(const QByteArray& method, const QString& path, const Json& body = Json());
    // The stand-in's record of the call our client placed with this client call id ({} until seen).
    Json standInCallOf(const QString& clientCallId);

    // The loudest peak (0..1) played on the virtual speaker since the last call.
    double speakerPeak() { return m_speaker->peak(); }

    engine::BinaryMessenger app;
    engine::BinaryMessenger platform;
    std::unique_ptr<supabase::SupabaseClient> backend;
    std::unique_ptr<state::ProviderContainer> container;

private:
    Json request(const QByteArray& method, const QUrl& url, const QByteArray& body);

    Stack m_stack;
    QNetworkAccessManager m_http;
    std::optional<plugins::WebRtcPlugin> m_webRtcPlugin;
    std::optional<WebRtcClient> m_webRtc;
    std::optional<engine::testing::SoundProbe> m_microphoneTone;
    std::optional<engine::testing::SoundProbe> m_speaker;
};

}  // namespace zelmo::testing
