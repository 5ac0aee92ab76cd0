#pragma once

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace zelmo {

namespace ringlane {
class Call;
}

class RemoteAudioSink;
class RtcMediaStream;
class RtcPeerConnection;
class SoftphoneAudio;
class SoftphoneHost;

// Brings a call's audio up: turns the microphone on once the call's media allows it, enables the far
// end's audio and plays it on the chosen output device.
class CallMediaLink {
public:
    // `current` names the call in progress; work for any other call stops.
    CallMediaLink(SoftphoneHost& host, SoftphoneAudio& audio, std::function<std::shared_ptr<ringlane::Call>()> current);
    ~CallMediaLink();
    CallMediaLink(const CallMediaLink&) = delete;
    CallMediaLink& operator=(const CallMediaLink&) = delete;

    // Follows the call's streams and starts turning its microphone on.
    void attach(const std::shared_ptr<ringlane::Call>& call);
    // A look at the call's connection: the microphone and the far end's audio, each once.
    void refresh(const std::shared_ptr<ringlane::Call>& call, RtcPeerConnection& connection);
    // The call is over: its microphone no longer counts as on.
    void finish();
    // And its audio stops playing.
    void release();
    void dispose();

private:
    void onLocalStream(const std::shared_ptr<RtcMediaStream>& stream);
    void onRemoteStream(const std::shared_ptr<ringlane::Call>& call, const std::shared_ptr<RtcMediaStream>& stream);
    QCoro::Task<> _activateSdkMicrophone(std::shared_ptr<ringlane::Call> call);
    QCoro::Task<bool> enableMicrophoneTracks(std::shared_ptr<ringlane::Call> call);
    QCoro::Task<> _attachRemoteAudio(std::shared_ptr<RtcMediaStream> stream);
    bool isCurrent(const std::shared_ptr<ringlane::Call>& call) const;

    SoftphoneHost& m_host;
    SoftphoneAudio& m_audio;
    std::function<std::shared_ptr<ringlane::Call>()> m_current;
    std::unique_ptr<RemoteAudioSink> m_remoteAudio;
    std::optional<QString> m_activatedCallId;
    std::optional<QString> m_attachedStreamId;
};

}  // namespace zelmo
