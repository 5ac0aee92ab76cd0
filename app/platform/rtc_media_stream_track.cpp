/*
 * Mirrors one plug-in track: its description is read once in fromCbor(), and later changes go out
 * as calls carrying the track id. The enabled flag is the only value that changes here afterwards.
 */
#include "platform/rtc_media_stream_track.h"

#include "platform/webrtc_client.h"

#include <QCborMap>

namespace zelmo {

RtcMediaStreamTrack::RtcMediaStreamTrack(WebRtcClient& client, QString id, QString kind, QString label, bool enabled)
    : m_client(client), m_id(std::move(id)), m_kind(std::move(kind)), m_label(std::move(label)), m_enabled(enabled) {}

std::shared_ptr<RtcMediaStreamTrack> RtcMediaStreamTrack::fromCbor(WebRtcClient& client, const QCborValue& track) {
    return std::make_shared<RtcMediaStreamTrack>(client, track[QStringLiteral("id")].toString(),
                                                 track[QStringLiteral("kind")].toString(),
                                                 track[QStringLiteral("label")].toString(),
                                                 track[QStringLiteral("enabled")].toBool(true));
}

// The flag holds what was last asked for, not what the plug-in has confirmed; the returned task
// tells how the call went.
QCoro::Task<> RtcMediaStreamTrack::setEnabled(bool enabled) {
    m_enabled = enabled;
    return m_client.invokeVoid(QStringLiteral("mediaStreamTrackSetEnabled"),
                               QCborMap{{QStringLiteral("trackId"), m_id}, {QStringLiteral("enabled"), enabled}});
}

// The volume is not kept here, so there is nothing to read it back from. RemoteAudioSink passes
// 1.0 for full volume.
QCoro::Task<> RtcMediaStreamTrack::setVolume(double volume) {
    return m_client.invokeVoid(QStringLiteral("mediaStreamTrackSetVolume"),
                               QCborMap{{QStringLiteral("trackId"), m_id}, {QStringLiteral("volume"), volume}});
}

// Leaves m_enabled alone, so enabled() says nothing about whether the track was stopped.
QCoro::Task<> RtcMediaStreamTrack::stop() {
    return m_client.invokeVoid(QStringLiteral("mediaStreamTrackStop"), QCborMap{{QStringLiteral("trackId"), m_id}});
}

}  // namespace zelmo
