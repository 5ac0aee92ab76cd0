#pragma once

#include "engine/method_channel.h"
#include "engine/plugin.h"
#include "native_plugin_entry_points.h"
#include "plugins/webrtc_audio_devices.h"
#include "plugins/webrtc_local_stream.h"
#include "plugins/webrtc_peer_connection.h"

#include <QSet>

#include <map>
#include <memory>

namespace zelmo::plugins {

// Audio calls over WebRTC on GStreamer's webrtcbin, on the method channel "zelmo/webrtc": peer
// connections (each with its event channel "zelmo/webrtc/events/<id>"), local audio capture,
// audio devices. The channel's methods, arguments and events are documented with the app-side
// client (app/platform/webrtc_client.h).
//
// GStreamer starts on a worker thread at the first call (see GstRuntime; the softphone's microphone
// check after sign-in makes it); calls made before it is ready wait for it, in their order.
//
// A closed or disposed connection is forgotten but its id is remembered: late calls on it are
// no-ops answering null (getStats an empty list), while an id never issued is "no_connection".
class WebRtcPlugin : public engine::Plugin {
public:
    explicit WebRtcPlugin(engine::BinaryMessenger& messenger);
    ~WebRtcPlugin() override;

private:
    static QCoro::Task<QCborValue> handleOnceReady(std::weak_ptr<void> alive, WebRtcPlugin* plugin, engine::MethodCall call);
    QCoro::Task<QCborValue> handle(engine::MethodCall call);
    QCoro::Task<QCborValue> handleConnectionCall(const engine::MethodCall& call);
    QCborValue createPeerConnection(const engine::MethodCall& call);
    QCborValue getUserMedia(const engine::MethodCall& call);
    QCborValue handleTrackCall(const engine::MethodCall& call);
    QCborValue selectDevice(const engine::MethodCall& call, bool input);

    engine::BinaryMessenger& m_messenger;
    engine::MethodChannel m_channel;
    WebRtcAudioDevices m_devices;
    std::map<QString, std::shared_ptr<WebRtcPeerConnection>> m_connections;
    QSet<QString> m_closedConnections;
    std::map<QString, std::unique_ptr<WebRtcLocalStream>> m_streams;
    QString m_inputDevice;  // empty: the sound server's default
    QString m_outputDevice; // empty: the sound server's default
    bool m_speakerphoneOn = false;
    std::shared_ptr<void> m_alive = std::make_shared<int>();  // expires with the plug-in
};

}  // namespace zelmo::plugins
