#pragma once

#include "engine/event_channel.h"
#include "plugins/gst_promise_awaiter.h"
#include "plugins/webrtc_audio_level.h"
#include "plugins/webrtc_local_stream.h"

#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QCoroTask>
#include <QString>

#define GST_USE_UNSTABLE_API
#include <gst/webrtc/webrtc.h>

#include <map>
#include <memory>
#include <vector>

namespace zelmo::plugins {

// One peer connection: a pipeline around a webrtcbin (max-bundle), with a capture branch per sent
// local stream (pulsesrc → webrtcdsp when any processing is on → Opus → RTP), a receive branch
// per remote stream (Opus → level → volume) and one playback tail (mixer → webrtcechoprobe, the
// echo canceller's reference → pulsesink).
//
// GStreamer calls back on its own threads. Those callbacks only do GStreamer work and post what
// they saw to the Qt event loop, addressed through a weak reference; the Qt side drops it when the
// connection is gone or closed, so nothing reaches a dead or closed connection. Its events go to
// the event channel "zelmo/webrtc/events/<id>" (see the plug-in for their shapes); events raised
// before anyone listens are kept for the first listener.
class WebRtcPeerConnection : public std::enable_shared_from_this<WebRtcPeerConnection> {
public:
    struct Settings {
        QString id;
        QCborArray iceServers;
        QString outputDevice; // empty: the sound server's default
    };

    // Throws ChannelError "internal" when the pipeline cannot be built.
    static std::shared_ptr<WebRtcPeerConnection> create(engine::BinaryMessenger& messenger, const Settings& settings);
    ~WebRtcPeerConnection();
    WebRtcPeerConnection(const WebRtcPeerConnection&) = delete;
    WebRtcPeerConnection& operator=(const WebRtcPeerConnection&) = delete;

    const QString& id() const { return m_id; }
    bool isClosed() const { return m_pipeline == nullptr; }

    // Each answers null once the connection has closed, also when it closes while waiting.
    QCoro::Task<QCborValue> createOffer();
    QCoro::Task<QCborValue> createAnswer();
    QCoro::Task<QCborValue> setLocalDescription(QCborValue description);
    QCoro::Task<QCborValue> setRemoteDescription(QCborValue description);
    QCoro::Task<QCborValue> stats();

    QCborValue localDescription() const;
    QCborValue remoteDescription() const;
    void addCandidate(const QCborValue& candidate);

    void addStream(const WebRtcLocalStream& stream);
    void removeStream(const QString& streamId);
    // Follows a local stream's enabled/stopped state and input device.
    void updateStream(const WebRtcLocalStream& stream);
    // Playback of a remote track (other tracks are ignored).
    void setRemoteTrackVolume(const QString& trackId, double volume);
    void setRemoteTrackEnabled(const QString& trackId, bool enabled);
    void setOutputDevice(const QString& device);

    // Stops the media and every event; pending calls answer null. Idempotent.
    void close();

private:
    struct CapturedStream {
        QString trackId;
        QString sinkPad; // the webrtcbin pad it is sent through; empty while it waits (see addStream)
        QString inputDevice;
    };
    struct RemoteStream {
        QString streamId;
        QString trackId;
        QString branch; // element-name suffix of the receive branch
    };

    WebRtcPeerConnection(engine::BinaryMessenger& messenger, QString id);
    void build(const Settings& settings);
    void connectSignals();

    template <class Handler>
    static void post(const std::weak_ptr<WebRtcPeerConnection>& weak, Handler handler);

    QCoro::Task<QCborValue> createDescription(const char* signal, const char* field);
    QCoro::Task<QCborValue> applyDescription(const char* signal, QCborValue description);
    // Runs a webrtcbin action that answers through a promise, waiting on the Qt loop.
    GstPromiseAwaiter startPromise();

    void emitEvent(const QCborMap& event);
    void onStateChanged(const QString& property, int value);
    void onIceCandidate(guint mlineIndex, const QString& candidate);
    void onRemoteStreamAdded(const QString& branch);
    void onRemoteStreamRemoved(const QString& branch);
    void onLevel(const QString& element, const WebRtcAudioLevel::Interval& interval);
    GstElement* element(const QString& name) const;
    QString echoProbeName() const;
    GstElement* remoteVolume(const QString& trackId) const;
    // Links the captures that wait for the negotiation to webrtcbin: as the answer to `offer`,
    // or (null) as the offerer.
    void attachWaitingStreams(const GstWebRTCSessionDescription* offer);

    static void onPadAdded(GstElement* webrtc, GstPad* pad, gpointer data);
    static void onPadRemoved(GstElement* webrtc, GstPad* pad, gpointer data);
    static GstBusSyncReply onBusMessage(GstBus* bus, GstMessage* message, gpointer data);

    QString m_id;
    engine::EventChannel m_events;
    std::shared_ptr<engine::EventSink> m_sink;
    std::vector<QCborMap> m_unheard;
    GstElement* m_pipeline = nullptr;
    GstElement* m_webrtc = nullptr;
    std::vector<GstPromiseAwaiter> m_pending;
    std::map<QString, int> m_states; // last value emitted per state property
    std::map<QString, CapturedStream> m_capturedStreams; // by stream id
    std::vector<RemoteStream> m_remoteStreams;
    std::map<QString, WebRtcAudioLevel> m_levels; // by level element name
    bool m_remoteAudioStarted = false;
};

}  // namespace zelmo::plugins
