/*
 * Prepares a remote stream for listening and selects the output device. Playback itself is not
 * done here: the calls go to the tracks and the WebRTC client.
 */
#include "platform/remote_audio_sink.h"

#include "platform/webrtc_client.h"

namespace zelmo {

QCoro::Task<> RemoteAudioSink::setSource(std::shared_ptr<RtcMediaStream> stream) {
    m_source = stream;
    // audioTracks() returns its own list of shared pointers, so the tracks stay valid across the
    // awaits even if clearSource() runs meanwhile. An exception from one call ends the loop and
    // leaves the later tracks as they were.
    for (const RtcMediaStream::Track& track : stream->audioTracks()) {
        QCoro::Task<> enabling = track->setEnabled(true);
        co_await std::move(enabling);
        QCoro::Task<> volume = track->setVolume(1.0);
        co_await std::move(volume);
    }
}

// Does not depend on m_source, so a device can be chosen before a stream is set.
QCoro::Task<> RemoteAudioSink::routeTo(QString deviceId) {
    QCoro::Task<> selecting = m_webRtc.selectAudioOutput(deviceId);
    co_await std::move(selecting);
}

}  // namespace zelmo
