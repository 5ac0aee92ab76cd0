/*
 * Switches the microphone and the loudspeaker once a local audio track is found. Each switch is
 * started as a detached task, so the methods return without waiting for the result, and the text
 * passed along describes a failure.
 */
#include "ringlane/peer/local_audio_controls.h"

#include "platform/webrtc_client.h"
#include "ringlane/utils/detached_task.h"
#include "ringlane/utils/logging/global_logger.h"

namespace zelmo::ringlane {

// Returns null both for a missing stream and for one without audio tracks, so callers need a
// single check. The operation name serves only the warning.
std::shared_ptr<RtcMediaStreamTrack> LocalAudioControls::firstAudioTrack(const std::shared_ptr<RtcMediaStream>& stream,
                                                                         const char* operation) {
    if (!stream) {
        return nullptr;
    }
    const std::vector<RtcMediaStream::Track> audio = stream->audioTracks();
    if (audio.empty()) {
        GlobalLogger::w(QStringLiteral("Peer :: %1: the local stream has no audio track").arg(QLatin1String(operation)));
        return nullptr;
    }
    return audio.front();
}

void LocalAudioControls::toggleMicrophone(const std::shared_ptr<RtcMediaStream>& stream) const {
    if (const auto track = firstAudioTrack(stream, "muteUnmuteMic")) {
        // The target is worked out from the track's flag at the time of the call: an enabled track
        // is asked to go false, a disabled one true.
        runDetached(track->setEnabled(!track->enabled()), QStringLiteral("Peer :: Error switching the microphone"));
    }
}

void LocalAudioControls::enableMicrophone(const std::shared_ptr<RtcMediaStream>& stream) const {
    if (const auto track = firstAudioTrack(stream, "setMuteState")) {
        runDetached(track->setEnabled(true), QStringLiteral("Peer :: Error enabling the microphone"));
    }
}

void LocalAudioControls::enableSpeakerPhone(const std::shared_ptr<RtcMediaStream>& stream) const {
    // The track is only a condition here; the switch itself goes to the WebRTC client, not to the
    // track.
    if (firstAudioTrack(stream, "enableSpeakerPhone")) {
        runDetached(m_webRtc.setSpeakerphoneOn(true), QStringLiteral("Peer :: Error switching the loudspeaker on"));
    }
}

}  // namespace zelmo::ringlane
