#pragma once

#include "platform/rtc_media_stream_track.h"

#include <QCborValue>
#include <QCoroTask>
#include <QString>

#include <memory>
#include <vector>

namespace zelmo {

class WebRtcClient;

// A media stream held by the WebRTC plug-in: the local microphone capture, or a stream the far end
// sends on a peer connection.
class RtcMediaStream {
public:
    using Track = std::shared_ptr<RtcMediaStreamTrack>;

    RtcMediaStream(WebRtcClient& client, QString id, std::vector<Track> tracks);
    // From the plug-in's {streamId, tracks: [...]}.
    static std::shared_ptr<RtcMediaStream> fromCbor(WebRtcClient& client, const QCborValue& stream);

    const QString& id() const { return m_id; }
    const std::vector<Track>& tracks() const { return m_tracks; }
    std::vector<Track> audioTracks() const;

    // Releases the capture; the stream's id is gone afterwards.
    QCoro::Task<> dispose();

private:
    WebRtcClient& m_client;
    QString m_id;
    std::vector<Track> m_tracks;
};

}  // namespace zelmo
