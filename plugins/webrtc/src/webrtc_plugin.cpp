/*
 * Answers the method calls of the "zelmo/webrtc" channel. A call enters through the handler set in
 * the constructor, waits for GStreamer if need be, and reaches handle(), which picks the next step
 * by method name. Peer connections and local streams sit in maps under the ids given out in
 * earlier replies, and later calls name them by those ids. Chosen devices are remembered for
 * objects made afterwards and also passed on to existing ones. A change to a local stream takes
 * two steps: first the stream itself, then updateStream() on the connections. Failures are thrown
 * as ChannelError.
 */
#include "plugins/webrtc_plugin.h"

#include "engine/plugin_registrar.h"
#include "plugins/gst_runtime.h"

#include <QCborArray>
#include <QCborMap>
#include <QUuid>

namespace zelmo::plugins {
namespace {

engine::ChannelError badArguments(const QString& why) { return engine::ChannelError(QStringLiteral("bad_arguments"), why); }

// Wraps a value that is already known in a finished task, so synchronous answers have the same
// return type as a connection's own tasks. The value is taken by copy and lives in the coroutine
// frame.
QCoro::Task<QCborValue> ready(QCborValue value) { co_return value; }

QCborValue null() { return QCborValue(QCborValue::Null); }

// Names that handle() sends to handleConnectionCall(), which requires a peerConnectionId for them.
// A name added here needs its own branch there too: one that no branch tests for falls through to
// the last else and is treated as removeStream.
const QSet<QString>& connectionMethods() {
    static const QSet<QString> methods{
        QStringLiteral("createOffer"),          QStringLiteral("createAnswer"),         QStringLiteral("setLocalDescription"),
        QStringLiteral("setRemoteDescription"), QStringLiteral("getLocalDescription"),  QStringLiteral("getRemoteDescription"),
        QStringLiteral("addCandidate"),         QStringLiteral("addStream"),            QStringLiteral("removeStream"),
        QStringLiteral("getStats"),             QStringLiteral("closePeerConnection"), QStringLiteral("disposePeerConnection")};
    return methods;
}

// Fetches an argument that must be a non-empty string. A value of another type and an empty string
// both end in bad_arguments, so callers can use the result as an id without checking it again.
QString textArgument(const engine::MethodCall& call, const QString& name) {
    const QCborValue value = call.argument(name);
    if (!value.isString() || value.toString().isEmpty()) {
        throw badArguments(name + QStringLiteral(" must be a text"));
    }
    return value.toString();
}

}  // namespace

WebRtcPlugin::WebRtcPlugin(engine::BinaryMessenger& messenger) : m_messenger(messenger), m_channel(messenger, QStringLiteral("zelmo/webrtc")) {
    // The two paths report errors differently. handle() is an ordinary function that returns a
    // task, so what it throws leaves this lambda directly; handleOnceReady() is a coroutine, so
    // its exceptions are kept in the task until someone awaits it.
    m_channel.setMethodCallHandler([this](const engine::MethodCall& call) {
        return GstRuntime::isReady() ? handle(call) : handleOnceReady(m_alive, this, call);
    });
}

WebRtcPlugin::~WebRtcPlugin() {
    // Connections that a pending call still holds must not keep their media running.
    for (const auto& [id, connection] : m_connections) {
        connection->close();
    }
}

// Calls made while GStreamer is still starting wait for it, in their order; the plug-in may be
// gone by then.
QCoro::Task<QCborValue> WebRtcPlugin::handleOnceReady(std::weak_ptr<void> alive, WebRtcPlugin* plugin, engine::MethodCall call) {
    // The plug-in can be destroyed during this wait. That is why the function gets the plug-in as
    // a plain pointer next to a weak pointer, and takes the call by value: a reference to the
    // caller's copy could dangle by the time the coroutine resumes.
    co_await GstRuntime::ready();
    // This check has to come before the first use of the plugin pointer, which dangles once the
    // plug-in is gone.
    if (alive.expired()) {
        throw engine::ChannelError(QStringLiteral("closed"), QStringLiteral("the WebRTC plug-in has ended"));
    }
    // handle() has finished with the plug-in when it returns its task, so the second wait no
    // longer depends on the plug-in being there.
    QCoro::Task<QCborValue> answer = plugin->handle(std::move(call));
    co_return co_await std::move(answer);
}

// Answers synchronously or hands back a connection's own task: nothing here touches the plug-in
// once a call has started waiting.
QCoro::Task<QCborValue> WebRtcPlugin::handle(engine::MethodCall call) {
    const QString& m = call.method;
    // Tested ahead of the map check because it reads no arguments, so it may be called without a
    // map.
    if (m == QLatin1String("enumerateDevices")) {
        return ready(QCborMap{{QStringLiteral("devices"), m_devices.toCbor()}});
    }
    if (!call.arguments.isMap()) {
        throw badArguments(QStringLiteral("arguments must be a map"));
    }
    if (connectionMethods().contains(m)) {
        return handleConnectionCall(call);
    }
    if (m == QLatin1String("createPeerConnection")) {
        return ready(createPeerConnection(call));
    }
    if (m == QLatin1String("getUserMedia")) {
        return ready(getUserMedia(call));
    }
    // Takes the whole prefix, so an unknown name such as mediaStreamFoo also goes to
    // handleTrackCall(). There it must carry a trackId before it is refused as not implemented;
    // without one the answer is bad_arguments.
    if (m.startsWith(QLatin1String("mediaStream"))) {
        return ready(handleTrackCall(call));
    }
    if (m == QLatin1String("selectAudioInput") || m == QLatin1String("selectAudioOutput")) {
        return ready(selectDevice(call, m == QLatin1String("selectAudioInput")));
    }
    if (m == QLatin1String("setSpeakerphoneOn")) {
        m_speakerphoneOn = call.argument(QStringLiteral("enabled")).toBool();
        return ready(null());
    }
    throw engine::ChannelError::notImplemented(m);
}

// Resolves the connection id first, then runs the method on that connection. Offers, answers,
// setting descriptions and statistics return the connection's own task; the other methods are done
// on return and answer through ready().
QCoro::Task<QCborValue> WebRtcPlugin::handleConnectionCall(const engine::MethodCall& call) {
    const QString& m = call.method;
    const QString id = textArgument(call, QStringLiteral("peerConnectionId"));
    // Calls may still arrive for a connection that was closed a moment ago. They get a quiet
    // answer instead of an error: an empty report list for getStats, null for the rest, which also
    // covers closing first and disposing afterwards. An id that was never given out ends in
    // no_connection below.
    if (m_closedConnections.contains(id)) {
        return ready(m == QLatin1String("getStats") ? QCborValue(QCborMap{{QStringLiteral("reports"), QCborArray()}}) : null());
    }
    const auto found = m_connections.find(id);
    if (found == m_connections.end()) {
        throw engine::ChannelError(QStringLiteral("no_connection"), QStringLiteral("no peer connection with this id"));
    }
    // A copy of the shared pointer, not a reference into the map: closing erases the map entry
    // while this function still holds the connection.
    const std::shared_ptr<WebRtcPeerConnection> connection = found->second;
    if (m == QLatin1String("closePeerConnection") || m == QLatin1String("disposePeerConnection")) {
        // Closing is explicit because erasing the entry drops just one owner; a task still in
        // progress may hold another.
        connection->close();
        m_connections.erase(found);
        m_closedConnections.insert(id);
        return ready(null());
    }
    // webrtcbin has no ICE restart: an offer asked to restart ICE keeps the current credentials.
    if (m == QLatin1String("createOffer")) {
        return connection->createOffer();
    }
    if (m == QLatin1String("createAnswer")) {
        return connection->createAnswer();
    }
    if (m == QLatin1String("setLocalDescription")) {
        return connection->setLocalDescription(call.argument(QStringLiteral("description")));
    }
    if (m == QLatin1String("setRemoteDescription")) {
        return connection->setRemoteDescription(call.argument(QStringLiteral("description")));
    }
    if (m == QLatin1String("getStats")) {
        return connection->stats();
    }
    if (m == QLatin1String("getLocalDescription")) {
        return ready(connection->localDescription());
    }
    if (m == QLatin1String("getRemoteDescription")) {
        return ready(connection->remoteDescription());
    }
    if (m == QLatin1String("addCandidate")) {
        const QCborValue candidate = call.argument(QStringLiteral("candidate"));
        if (!candidate.isMap()) {
            throw badArguments(QStringLiteral("candidate must be a map"));
        }
        connection->addCandidate(candidate);
        return ready(null());
    }
    // What remains here is addStream and removeStream, the two methods that also need a stream id.
    const QString streamId = textArgument(call, QStringLiteral("streamId"));
    if (m == QLatin1String("addStream")) {
        const auto stream = m_streams.find(streamId);
        if (stream == m_streams.end()) {
            throw badArguments(QStringLiteral("no local stream with this id"));
        }
        connection->addStream(*stream->second);
    } else {
        // Removal passes the id on without looking it up in m_streams, so it can still be asked
        // for after the stream was disposed of. Adding needs the stream object itself and
        // therefore fails for an unknown id.
        connection->removeStream(streamId);
    }
    return ready(null());
}

QCborValue WebRtcPlugin::createPeerConnection(const engine::MethodCall& call) {
    WebRtcPeerConnection::Settings settings;
    // A fresh UUID keeps a new connection from matching an id remembered in m_closedConnections,
    // which would turn its calls into empty answers.
    settings.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // A missing configuration, or one without an iceServers array, yields an empty list and not an
    // error.
    settings.iceServers = call.argument(QStringLiteral("configuration"))[QStringLiteral("iceServers")].toArray();
    // The connection starts with the output device chosen so far; later choices reach it through
    // selectDevice().
    settings.outputDevice = m_outputDevice;
    // The constraints (DTLS-SRTP key agreement and the like) need no switch: webrtcbin always
    // encrypts with DTLS-SRTP.
    m_connections.emplace(settings.id, WebRtcPeerConnection::create(m_messenger, settings));
    return QCborMap{{QStringLiteral("peerConnectionId"), settings.id}};
}

// Creates a local audio stream and answers with its description. Video set to true or to a map of
// constraints is refused, while false or no video entry is accepted; audio must be true or a map.
QCborValue WebRtcPlugin::getUserMedia(const engine::MethodCall& call) {
    const QCborValue constraints = call.argument(QStringLiteral("constraints"));
    const QCborValue video = constraints[QStringLiteral("video")];
    if (video.isTrue() || video.isMap()) {
        throw engine::ChannelError(QStringLiteral("unsupported"), QStringLiteral("only audio can be captured"));
    }
    const QCborValue audio = constraints[QStringLiteral("audio")];
    if (!audio.isTrue() && !audio.isMap()) {
        throw badArguments(QStringLiteral("audio must be asked for"));
    }
    WebRtcLocalStream::Processing processing;
    if (audio.isMap()) {
        // A switch that is absent or not a boolean counts as on: {"echoCancellation": false} turns
        // off echo cancellation and leaves the other two enabled.
        processing.echoCancellation = audio[QStringLiteral("echoCancellation")].toBool(true);
        processing.noiseSuppression = audio[QStringLiteral("noiseSuppression")].toBool(true);
        processing.autoGainControl = audio[QStringLiteral("autoGainControl")].toBool(true);
    }
    // The lookup confirms that a device exists and supplies its label. The stream itself receives
    // m_inputDevice, which stays empty while no device has been chosen, and not the id of the
    // default device found here.
    const auto device = m_inputDevice.isEmpty() ? m_devices.defaultInput() : m_devices.find(true, m_inputDevice);
    if (!device) {
        throw engine::ChannelError(QStringLiteral("capture_failed"), QStringLiteral("no audio input device"));
    }
    auto stream = std::make_unique<WebRtcLocalStream>(processing, m_inputDevice, device->label);
    // The reply is built before the emplace below, because the local pointer is empty afterwards.
    QCborMap out = stream->toCbor();
    // std::move is just a cast here; ownership passes when the map builds its entry, so
    // stream->id() still reads a live object whichever argument is evaluated first.
    m_streams.emplace(stream->id(), std::move(stream));
    return out;
}

QCborValue WebRtcPlugin::handleTrackCall(const engine::MethodCall& call) {
    const QString& m = call.method;
    if (m == QLatin1String("mediaStreamDispose")) {
        const auto stream = m_streams.find(textArgument(call, QStringLiteral("streamId")));
        // An unknown stream id is not an error, so disposing of the same stream twice gives null
        // both times.
        if (stream != m_streams.end()) {
            // The order matters: the stream stops, the connections then see its stopped state, and
            // the entry is erased last because updateStream() works on a reference to the stream.
            stream->second->stop();
            for (const auto& [id, connection] : m_connections) {
                connection->updateStream(*stream->second);
            }
            m_streams.erase(stream);
        }
        return null();
    }
    const QString trackId = textArgument(call, QStringLiteral("trackId"));
    if (m == QLatin1String("mediaStreamTrackSetVolume")) {
        // Without a number the volume is 1.0. It goes to the connections alone; local streams are
        // not changed.
        const double volume = call.argument(QStringLiteral("volume")).toDouble(1.0);
        for (const auto& [id, connection] : m_connections) {
            connection->setRemoteTrackVolume(trackId, volume);
        }
        return null();
    }
    if (m != QLatin1String("mediaStreamTrackSetEnabled") && m != QLatin1String("mediaStreamTrackStop")) {
        throw engine::ChannelError::notImplemented(m);
    }
    const bool stop = m == QLatin1String("mediaStreamTrackStop");
    // Stopping forces this to false whatever the arguments say. For mediaStreamTrackSetEnabled a
    // missing value means true.
    const bool enabled = !stop && call.argument(QStringLiteral("enabled")).toBool(true);
    // The call does not tell whether the track is local or remote, so the id is compared with the
    // local streams here and also handed to the connections below. An id that matches no local
    // stream is not an error.
    for (const auto& [streamId, stream] : m_streams) {
        if (stream->trackId() != trackId) {
            continue;
        }
        if (stop) {
            stream->stop();
        } else {
            stream->setEnabled(enabled);
        }
        for (const auto& [id, connection] : m_connections) {
            connection->updateStream(*stream);
        }
    }
    // A remote track: a disabled or stopped one is no longer played.
    for (const auto& [id, connection] : m_connections) {
        connection->setRemoteTrackEnabled(trackId, enabled);
    }
    return null();
}

QCborValue WebRtcPlugin::selectDevice(const engine::MethodCall& call, bool input) {
    const QString deviceId = call.argument(QStringLiteral("deviceId")).toString();
    // Checked before anything is stored, so a refused device leaves the previous choice in place.
    if (!m_devices.find(input, deviceId)) {
        throw engine::ChannelError(QStringLiteral("no_device"), QStringLiteral("no such audio device"));
    }
    if (input) {
        m_inputDevice = deviceId;
        for (const auto& [streamId, stream] : m_streams) {
            // The stream must have its new device before the connections are told to update from
            // it.
            stream->setInputDevice(deviceId);
            for (const auto& [id, connection] : m_connections) {
                connection->updateStream(*stream);
            }
        }
    } else {
        m_outputDevice = deviceId;
        for (const auto& [id, connection] : m_connections) {
            connection->setOutputDevice(deviceId);
        }
    }
    return null();
}

}  // namespace zelmo::plugins

extern "C" void zelmo_webrtc_plugin_register(ZelmoPluginRegistrarRef ref) {
    // The registrar takes ownership of the plug-in. The plug-in keeps a reference to the
    // messenger, which therefore has to outlive it.
    auto* registrar = zelmo::engine::PluginRegistrar::fromRef(ref);
    registrar->addPlugin(std::make_unique<zelmo::plugins::WebRtcPlugin>(registrar->messenger()));
}
