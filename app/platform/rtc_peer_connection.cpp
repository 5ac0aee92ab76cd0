/*
 * Drives one plug-in connection from two directions. Requests go out through invoke(), which adds
 * the connection id, and their answers are awaited. Events come in through onEvent(), which
 * updates the stored states or remote streams before it emits the matching signal. The offer and
 * answer calls and the local and remote description calls share helpers that differ only in the
 * method name sent. close() and dispose() set m_closed, which getStats() checks before asking.
 */
#include "platform/rtc_peer_connection.h"

#include "platform/rtc_value_codec.h"
#include "platform/webrtc_client.h"

#include <QCborArray>

#include <algorithm>

namespace zelmo {
namespace {

const QString kId = QStringLiteral("peerConnectionId");

// A missing field becomes an empty string, so callers that must tell "no description" apart check
// for a map first, as getDescription() does.
RtcSessionDescription descriptionFrom(const QCborValue& value) {
    return RtcSessionDescription{value[QStringLiteral("sdp")].toString(), value[QStringLiteral("type")].toString()};
}

QCborMap descriptionMap(const RtcSessionDescription& description) {
    return QCborMap{{QStringLiteral("sdp"), description.sdp}, {QStringLiteral("type"), description.type}};
}

// Splits a report into the three common fields and the rest: {id, type, timestamp, packetsLost: 3}
// leaves {packetsLost: 3} in values.
ringlane::RtcStats statsFrom(const QCborValue& report) {
    ringlane::RtcStats stats;
    stats.id = report[QStringLiteral("id")].toString();
    stats.type = report[QStringLiteral("type")].toString();
    stats.timestampMs = report[QStringLiteral("timestamp")].toDouble();
    Json values = toJson(report);
    values.erase("id");
    values.erase("type");
    values.erase("timestamp");
    stats.values = std::move(values);
    return stats;
}

}  // namespace

// The event channel is named after the connection: id "7" listens on "zelmo/webrtc/events/7". The
// name is built from m_id because id has already been moved from, which relies on m_id being
// declared before m_events.
RtcPeerConnection::RtcPeerConnection(WebRtcClient& client, QString id, Json configuration)
    : m_client(client), m_id(std::move(id)), m_configuration(std::move(configuration)),
      m_events(client.messenger(), QStringLiteral("zelmo/webrtc/events/") + m_id) {}

RtcPeerConnection::~RtcPeerConnection() = default;

void RtcPeerConnection::listen() {
    // The callback captures this, so the subscription must not outlive the object; m_subscription
    // owns it.
    m_subscription = m_events.listen({}, [this](const QCborValue& event) { onEvent(event); });
}

QCoro::Task<QCborValue> RtcPeerConnection::invoke(QString method, QCborMap arguments) {
    // insert() replaces an existing entry, so the id sent is this connection's even if the
    // arguments already hold that key.
    arguments.insert(kId, m_id);
    return m_client.invoke(std::move(method), std::move(arguments));
}

// The parameters are taken by value so that they live in the coroutine and not in a caller that
// has already returned.
QCoro::Task<RtcSessionDescription> RtcPeerConnection::create(QString method, Json constraints) {
    QCoro::Task<QCborValue> pending = invoke(std::move(method), QCborMap{{QStringLiteral("constraints"), toCbor(constraints)}});
    const QCborValue description = co_await pending;
    co_return descriptionFrom(description);
}

QCoro::Task<RtcSessionDescription> RtcPeerConnection::createOffer(Json constraints) {
    return create(QStringLiteral("createOffer"), std::move(constraints));
}

QCoro::Task<RtcSessionDescription> RtcPeerConnection::createAnswer(Json constraints) {
    return create(QStringLiteral("createAnswer"), std::move(constraints));
}

QCoro::Task<> RtcPeerConnection::setDescription(QString method, RtcSessionDescription description) {
    QCoro::Task<QCborValue> pending =
        invoke(std::move(method), QCborMap{{QStringLiteral("description"), descriptionMap(description)}});
    co_await pending;
}

QCoro::Task<> RtcPeerConnection::setLocalDescription(RtcSessionDescription description) {
    return setDescription(QStringLiteral("setLocalDescription"), std::move(description));
}

QCoro::Task<> RtcPeerConnection::setRemoteDescription(RtcSessionDescription description) {
    return setDescription(QStringLiteral("setRemoteDescription"), std::move(description));
}

QCoro::Task<std::optional<RtcSessionDescription>> RtcPeerConnection::getDescription(QString method) {
    QCoro::Task<QCborValue> pending = invoke(std::move(method));
    const QCborValue description = co_await pending;
    // Anything but a map, such as null, means that no description is set.
    if (!description.isMap()) {
        co_return std::nullopt;
    }
    co_return descriptionFrom(description);
}

QCoro::Task<std::optional<RtcSessionDescription>> RtcPeerConnection::getLocalDescription() {
    return getDescription(QStringLiteral("getLocalDescription"));
}

QCoro::Task<std::optional<RtcSessionDescription>> RtcPeerConnection::getRemoteDescription() {
    return getDescription(QStringLiteral("getRemoteDescription"));
}

// The candidate line sits in a map that is itself sent under "candidate", next to its two section
// fields.
QCoro::Task<> RtcPeerConnection::addCandidate(RtcIceCandidate candidate) {
    QCborMap map{{QStringLiteral("candidate"), candidate.candidate}};
    // Absent values are sent as explicit nulls. The test is for presence and not for value, so
    // section index 0 goes out as 0.
    map.insert(QStringLiteral("sdpMid"), candidate.sdpMid ? QCborValue(*candidate.sdpMid) : QCborValue(QCborValue::Null));
    map.insert(QStringLiteral("sdpMLineIndex"),
               candidate.sdpMLineIndex ? QCborValue(*candidate.sdpMLineIndex) : QCborValue(QCborValue::Null));
    QCoro::Task<QCborValue> pending = invoke(QStringLiteral("addCandidate"), QCborMap{{QStringLiteral("candidate"), map}});
    co_await pending;
}

QCoro::Task<> RtcPeerConnection::addStream(std::shared_ptr<RtcMediaStream> stream) {
    // The stream is listed before the plug-in answers, so localStreams() shows it while the call
    // is pending. The shared pointer also keeps it alive for the connection.
    m_localStreams.push_back(stream);
    QCoro::Task<QCborValue> pending = invoke(QStringLiteral("addStream"), QCborMap{{QStringLiteral("streamId"), stream->id()}});
    co_await pending;
}

QCoro::Task<> RtcPeerConnection::removeStream(std::shared_ptr<RtcMediaStream> stream) {
    // Matches by pointer and not by id: another object made for the same stream would not be
    // removed from the list.
    std::erase(m_localStreams, stream);
    QCoro::Task<QCborValue> pending =
        invoke(QStringLiteral("removeStream"), QCborMap{{QStringLiteral("streamId"), stream->id()}});
    co_await pending;
}

QCoro::Task<ringlane::RtcStatsReport> RtcPeerConnection::getStats() {
    // Checked once at the start, so a request already under way when close() begins still runs to
    // its answer.
    if (m_closed) {
        co_return ringlane::RtcStatsReport{};
    }
    QCoro::Task<QCborValue> pending = invoke(QStringLiteral("getStats"));
    const QCborValue answer = co_await pending;
    ringlane::RtcStatsReport report;
    for (const QCborValue& entry : answer[QStringLiteral("reports")].toArray()) {
        report.push_back(statsFrom(entry));
    }
    co_return report;
}

QCoro::Task<> RtcPeerConnection::close() {
    // Set before the request, so statistics polled while the close is pending are already answered
    // with an empty report. The event subscription stays, and state changes caused by closing can
    // still be signalled.
    m_closed = true;
    QCoro::Task<QCborValue> pending = invoke(QStringLiteral("closePeerConnection"));
    co_await pending;
}

QCoro::Task<> RtcPeerConnection::dispose() {
    m_closed = true;
    // Unlike close(), this drops the subscription, and does so before the plug-in is asked to free
    // the connection.
    m_subscription.reset();
    QCoro::Task<QCborValue> pending = invoke(QStringLiteral("disposePeerConnection"));
    co_await pending;
}

void RtcPeerConnection::onEvent(const QCborValue& event) {
    const QString type = event[QStringLiteral("type")].toString();
    const QString state = event[QStringLiteral("state")].toString();
    if (type == QLatin1String("iceCandidate")) {
        const QCborValue candidate = event[QStringLiteral("candidate")];
        // A candidate event whose candidate is not a map marks the end of gathering.
        if (!candidate.isMap()) {
            emit iceGatheringEnded();
            return;
        }
        const QCborValue mid = candidate[QStringLiteral("sdpMid")];
        const QCborValue index = candidate[QStringLiteral("sdpMLineIndex")];
        emit iceCandidate(RtcIceCandidate{
            candidate[QStringLiteral("candidate")].toString(),
            mid.isString() ? std::optional<QString>(mid.toString()) : std::nullopt,
            index.isInteger() ? std::optional<int>(static_cast<int>(index.toInteger())) : std::nullopt});
    } else if (type == QLatin1String("iceGatheringState")) {
        // Stored before the signal, as in the branches below, so a slot that reads the getter sees
        // the new state.
        m_iceGatheringState = state;
        emit iceGatheringStateChanged(state);
    } else if (type == QLatin1String("iceConnectionState")) {
        m_iceConnectionState = state;
        emit iceConnectionStateChanged(state);
    } else if (type == QLatin1String("connectionState")) {
        m_connectionState = state;
        emit connectionStateChanged(state);
    } else if (type == QLatin1String("signalingState")) {
        m_signalingState = state;
        emit signalingStateChanged(state);
    } else if (type == QLatin1String("addStream")) {
        // The event itself carries streamId and tracks, so it is read directly as the stream's
        // description.
        std::shared_ptr<RtcMediaStream> stream = RtcMediaStream::fromCbor(m_client, event);
        m_remoteStreams.push_back(stream);
        emit streamAdded(stream);
    } else if (type == QLatin1String("removeStream")) {
        const QString streamId = event[QStringLiteral("streamId")].toString();
        // The event brings only an id, so the match is by id here. The signal follows even when no
        // listed stream had it.
        std::erase_if(m_remoteStreams, [&](const auto& stream) { return stream->id() == streamId; });
        emit streamRemoved(streamId);
    } else if (type == QLatin1String("remoteAudioStarted")) {
        emit remoteAudioStarted();
    }
}

}  // namespace zelmo
