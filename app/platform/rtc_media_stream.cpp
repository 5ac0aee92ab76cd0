/*
 * Builds a stream object with its tracks from the plug-in's description and releases the stream by
 * its id. The client is held by reference and passed on to each track, so it must outlive them
 * all.
 */
#include "platform/rtc_media_stream.h"

#include "platform/webrtc_client.h"

#include <QCborArray>
#include <QCborMap>

namespace zelmo {

RtcMediaStream::RtcMediaStream(WebRtcClient& client, QString id, std::vector<Track> tracks)
    : m_client(client), m_id(std::move(id)), m_tracks(std::move(tracks)) {}

std::shared_ptr<RtcMediaStream> RtcMediaStream::fromCbor(WebRtcClient& client, const QCborValue& stream) {
    std::vector<Track> tracks;
    // A missing "tracks" entry reads as an empty array, which gives a stream without tracks.
    for (const QCborValue& track : stream[QStringLiteral("tracks")].toArray()) {
        tracks.push_back(RtcMediaStreamTrack::fromCbor(client, track));
    }
    return std::make_shared<RtcMediaStream>(client, stream[QStringLiteral("streamId")].toString(), std::move(tracks));
}

// The list is new but its tracks are shared: disabling one here changes the same object that
// tracks() returns.
std::vector<RtcMediaStream::Track> RtcMediaStream::audioTracks() const {
    std::vector<Track> audio;
    for (const Track& track : m_tracks) {
        if (track->isAudio()) {
            audio.push_back(track);
        }
    }
    return audio;
}

// Only the plug-in is told; this object keeps its id and track list, which then name something
// already released.
QCoro::Task<> RtcMediaStream::dispose() {
    return m_client.invokeVoid(QStringLiteral("mediaStreamDispose"), QCborMap{{QStringLiteral("streamId"), m_id}});
}

}  // namespace zelmo
