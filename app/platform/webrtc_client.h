#pragma once

#include "base/json.h"
#include "engine/binary_messenger.h"
#include "engine/method_channel.h"
#include "platform/rtc_media_device.h"
#include "platform/rtc_media_stream.h"
#include "platform/rtc_peer_connection.h"

#include <QCborMap>
#include <QCborValue>
#include <QCoroTask>
#include <QString>

#include <memory>
#include <vector>

namespace zelmo {

// Microphone capture, peer connections, audio devices and output, through the WebRTC plug-in
// (GStreamer webrtcbin). Streams, tracks and connections come back as proxies
// (RtcMediaStream, RtcMediaStreamTrack, RtcPeerConnection) that speak the same channel.
//
// Channel "zelmo/webrtc" (method calls, map arguments; `pc` below is the peerConnectionId text):
//   createPeerConnection {configuration: {iceServers: [{urls: text | [text], username?, credential?}],
//                         sdpSemantics?}, constraints: {mandatory: {...}, optional: [...]}}
//                                                     -> {peerConnectionId}
//   createOffer  {pc, constraints}                    -> {sdp, type: "offer"}
//                (constraints {mandatory: {IceRestart: true}} restarts ICE)
//   createAnswer {pc, constraints}                    -> {sdp, type: "answer"}
//   setLocalDescription / setRemoteDescription {pc, description: {sdp, type}} -> null
//   getLocalDescription / getRemoteDescription {pc}   -> {sdp, type} or null
//   addCandidate {pc, candidate: {candidate, sdpMid: text|null, sdpMLineIndex: int|null}} -> null
//   addStream / removeStream {pc, streamId}           -> null (the local stream's audio is sent)
//   getStats {pc}                                     -> {reports: [{id, type, timestamp (ms), ...}]}
//                (W3C names: inbound-rtp, outbound-rtp, remote-inbound-rtp, media-source,
//                 candidate-pair, local-candidate, remote-candidate, transport, codec,
//                 peer-connection; fields the engine cannot give are left out)
//   closePeerConnection {pc} / disposePeerConnection {pc} -> null; after close every call on the id
//                answers null (getStats: {reports: []}); an id never issued: "no_connection"
//   getUserMedia {constraints: {audio: bool | {echoCancellation, noiseSuppression, autoGainControl},
//                 video: false}}                      -> {streamId, tracks: [{id, kind: "audio", label, enabled}]}
//                (from the selected input; video true: "unsupported")
//   mediaStreamTrackSetEnabled {trackId, enabled}     -> null (disabled: silence is sent)
//   mediaStreamTrackSetVolume  {trackId, volume}      -> null (remote tracks: playback volume)
//   mediaStreamTrackStop {trackId} / mediaStreamDispose {streamId} -> null
//   enumerateDevices -> {devices: [{deviceId, label, kind: "audioinput" | "audiooutput", isDefault}]}
//   selectAudioInput / selectAudioOutput {deviceId}   -> null (unknown id: "no_device")
//   setSpeakerphoneOn {enabled}                       -> null (remembered; no separate loudspeaker)
// Error codes: "no_connection", "bad_arguments", "bad_description", "unsupported", "no_device",
// "capture_failed", "internal" (engine::ChannelError).
//
// Event channel "zelmo/webrtc/events/<peerConnectionId>" (listen without arguments), maps with "type":
//   {type: "iceCandidate", candidate: {candidate, sdpMid, sdpMLineIndex}}
//   {type: "iceCandidate", candidate: null}            end of local gathering (once)
//   {type: "iceGatheringState", state: "new" | "gathering" | "complete"}
//   {type: "iceConnectionState", state: "new" | "checking" | "connected" | "completed" | "failed"
//                                       | "disconnected" | "closed"}
//   {type: "connectionState", state: "new" | "connecting" | "connected" | "disconnected" | "failed" | "closed"}
//   {type: "signalingState", state: "stable" | "have-local-offer" | "have-remote-offer"
//                                   | "have-local-pranswer" | "have-remote-pranswer" | "closed"}
//   {type: "addStream", streamId, tracks: [...]}   {type: "removeStream", streamId}
//   {type: "remoteAudioStarted"}                       first far-end audio reached the output (once)
// Remote audio plays on the selected output device.
class WebRtcClient {
public:
    explicit WebRtcClient(engine::BinaryMessenger& messenger);
    WebRtcClient(const WebRtcClient&) = delete;
    WebRtcClient& operator=(const WebRtcClient&) = delete;

    // The connection's events are already followed when it is handed over.
    QCoro::Task<std::shared_ptr<RtcPeerConnection>> createPeerConnection(Json configuration, Json constraints);
    QCoro::Task<std::shared_ptr<RtcMediaStream>> getUserMedia(Json constraints);

    QCoro::Task<std::vector<RtcMediaDevice>> enumerateDevices();
    QCoro::Task<> selectAudioInput(QString deviceId);
    QCoro::Task<> selectAudioOutput(QString deviceId);
    QCoro::Task<> setSpeakerphoneOn(bool enabled);

    // For the proxies: one method call on the channel.
    QCoro::Task<QCborValue> invoke(QString method, QCborMap arguments = {});
    QCoro::Task<> invokeVoid(QString method, QCborMap arguments);
    engine::BinaryMessenger& messenger() { return m_messenger; }

private:
    engine::BinaryMessenger& m_messenger;
    engine::MethodChannel m_channel;
};

}  // namespace zelmo
