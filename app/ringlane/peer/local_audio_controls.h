#pragma once

#include "platform/rtc_media_stream.h"

#include <memory>

namespace zelmo {
class WebRtcClient;
}

namespace zelmo::ringlane {

// The microphone and loudspeaker switches of a call, acting on the first audio track of its local
// stream. Without a stream they do nothing; a stream without an audio track is only logged.
class LocalAudioControls {
public:
    explicit LocalAudioControls(WebRtcClient& webRtc) : m_webRtc(webRtc) {}

    void toggleMicrophone(const std::shared_ptr<RtcMediaStream>& stream) const;
    void enableMicrophone(const std::shared_ptr<RtcMediaStream>& stream) const;
    void enableSpeakerPhone(const std::shared_ptr<RtcMediaStream>& stream) const;

private:
    static std::shared_ptr<RtcMediaStreamTrack> firstAudioTrack(const std::shared_ptr<RtcMediaStream>& stream,
                                                                const char* operation);

    WebRtcClient& m_webRtc;
};

}  // namespace zelmo::ringlane
