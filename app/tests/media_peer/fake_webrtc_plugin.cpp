/*
 * Answers the app's method calls on one channel with canned replies and pushes connection events
 * the other way, on one channel per connection. Each call is logged, then possibly refused, then
 * answered by its name. Creating a connection also opens its event channel, and the sink stored
 * when the app listens is the one the emit methods send through. Descriptions and disposals are
 * remembered by connection id, so earlier calls shape later answers.
 */
#include "fake_webrtc_plugin.h"

#include "testing/event_loop.h"

#include <QCoreApplication>

namespace zelmo::testing {

const QString FakeWebRtcPlugin::kOfferSdp = QStringLiteral(
    "v=0\r\no=- 4611 2 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\nm=audio 9 UDP/TLS/RTP/SAVPF 111\r\na=rtpmap:111 opus/48000/2\r\n");
const QString FakeWebRtcPlugin::kAnswerSdp = QStringLiteral(
    "v=0\r\no=- 7702 2 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\nm=audio 9 UDP/TLS/RTP/SAVPF 111\r\na=rtpmap:111 opus/48000/2\r\n");

// Delivering one message often posts the next, such as a reply or a resumed coroutine, so a single
// pass is not enough. The fixed count keeps an endless chain from hanging the test. It does not
// wait for timers that are not yet due.
void drainEvents() {
    for (int i = 0; i < 50; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

FakeWebRtcPlugin::FakeWebRtcPlugin(engine::BinaryMessenger& platform)
    : m_platform(platform), m_channel(platform, QStringLiteral("zelmo/webrtc")) {
    // `handle` never suspends, so calls are logged and answered in the order they arrive; an error
    // it throws leaves through the task.
    m_channel.setMethodCallHandler([this](const engine::MethodCall& call) -> QCoro::Task<QCborValue> {
        co_return handle(call);
    });
}

std::vector<FakeWebRtcPlugin::Call> FakeWebRtcPlugin::callsTo(const QString& method) const {
    std::vector<Call> matching;
    for (const Call& call : calls) {
        if (call.method == method) {
            matching.push_back(call);
        }
    }
    return matching;
}

QCborValue FakeWebRtcPlugin::handle(const engine::MethodCall& call) {
    // Logged before the refusals below, so tests can count failed calls too.
    calls.push_back(Call{call.method, call.arguments.toMap()});
    // Stays in force until the test changes the name, so repeated attempts fail as well.
    if (call.method == failingMethod) {
        throw engine::ChannelError(QStringLiteral("internal"), QStringLiteral("refused by the test"));
    }
    const QString id = call.argument(QStringLiteral("peerConnectionId")).toString();
    // A second dispose of the same connection is refused here too, as its id is already in the
    // set.
    if (m_disposed.contains(id)) {
        throw engine::ChannelError(QStringLiteral("no_connection"), id);
    }
    const QString& method = call.method;
    if (method == QLatin1String("createPeerConnection")) {
        // Ids count up from "pc-1" and are not reused after a dispose.
        const QString created = QStringLiteral("pc-%1").arg(++m_nextConnection);
        auto events = std::make_unique<engine::EventChannel>(m_platform, QStringLiteral("zelmo/webrtc/events/") + created);
        // Set before the id is returned: the app cannot know the channel's name earlier, so it
        // finds a handler when it listens. Listening again replaces the stored sink.
        events->setStreamHandler(
            [this, created](const QCborValue&, std::shared_ptr<engine::EventSink> sink) { m_sinks[created] = sink; });
        m_events[created] = std::move(events);
        return QCborMap{{QStringLiteral("peerConnectionId"), created}};
    }
    if (method == QLatin1String("getUserMedia")) {
        const QCborMap track{{QStringLiteral("id"), QStringLiteral("mic-1")},
                             {QStringLiteral("kind"), QStringLiteral("audio")},
                             {QStringLiteral("label"), QStringLiteral("Virtual microphone")},
                             {QStringLiteral("enabled"), true}};
        return QCborMap{{QStringLiteral("streamId"), QStringLiteral("local-1")},
                        {QStringLiteral("tracks"), QCborArray{track}}};
    }
    if (method == QLatin1String("createOffer") || method == QLatin1String("createAnswer")) {
        const bool offer = method == QLatin1String("createOffer");
        return QCborMap{{QStringLiteral("sdp"), offer ? kOfferSdp : kAnswerSdp},
                        {QStringLiteral("type"), offer ? QStringLiteral("offer") : QStringLiteral("answer")}};
    }
    if (method == QLatin1String("setLocalDescription")) {
        m_localDescriptions[id] = call.argument(QStringLiteral("description")).toMap();
    } else if (method == QLatin1String("getLocalDescription")) {
        const auto stored = m_localDescriptions.find(id);
        // Null tells the app that no local description was set on this connection yet.
        return stored == m_localDescriptions.end() ? QCborValue(QCborValue::Null) : QCborValue(stored->second);
    } else if (method == QLatin1String("getStats")) {
        return QCborMap{{QStringLiteral("reports"), statsReports}};
    } else if (method == QLatin1String("enumerateDevices")) {
        return QCborMap{{QStringLiteral("devices"), devices}};
    } else if (method == QLatin1String("disposePeerConnection")) {
        m_disposed.insert(id);
    }
    // Methods not named above, such as setRemoteDescription, also succeed with null, so tests can
    // judge them by the log alone.
    return QCborValue(QCborValue::Null);
}

bool FakeWebRtcPlugin::emitEvent(const QString& peerConnectionId, const QCborMap& event) {
    // The app may still be subscribing when a test emits, and an event sent before that would have
    // no sink, hence the wait of up to two seconds.
    if (!pumpUntil([&] { return m_sinks.count(peerConnectionId) > 0; }, 2000)) {
        return false;
    }
    m_sinks[peerConnectionId]->success(event);
    // Lets the app react before returning, so that tests can check the effects on the next line.
    drainEvents();
    return true;
}

bool FakeWebRtcPlugin::emitCandidate(const QString& peerConnectionId, const QString& candidate) {
    // Both point at the first media section, the only one in the canned descriptions.
    const QCborMap line{{QStringLiteral("candidate"), candidate},
                        {QStringLiteral("sdpMid"), QStringLiteral("0")},
                        {QStringLiteral("sdpMLineIndex"), 0}};
    return emitEvent(peerConnectionId, QCborMap{{QStringLiteral("type"), QStringLiteral("iceCandidate")},
                                                {QStringLiteral("candidate"), line}});
}

bool FakeWebRtcPlugin::emitEndOfCandidates(const QString& peerConnectionId) {
    // A null candidate marks the end of gathering.
    return emitEvent(peerConnectionId, QCborMap{{QStringLiteral("type"), QStringLiteral("iceCandidate")},
                                                {QStringLiteral("candidate"), QCborValue(QCborValue::Null)}});
}

bool FakeWebRtcPlugin::emitState(const QString& peerConnectionId, const QString& type, const QString& state) {
    // `type` picks which state is reported, such as "iceConnectionState" or "connectionState"; the
    // two are separate events.
    return emitEvent(peerConnectionId, QCborMap{{QStringLiteral("type"), type}, {QStringLiteral("state"), state}});
}

}  // namespace zelmo::testing
