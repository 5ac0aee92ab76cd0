#pragma once

#include "engine/binary_messenger.h"
#include "engine/event_channel.h"
#include "engine/method_channel.h"

#include <QCborArray>
#include <QCborMap>
#include <QSet>
#include <QString>

#include <map>
#include <memory>
#include <vector>

namespace zelmo::testing {

// Plays the WebRTC plug-in on the platform end of an in-process messenger, as its channel contract
// says: records every call, answers with canned descriptions and streams, and lets a test send the
// connection's events. Calls on a disposed connection fail with "no_connection", as the plug-in's do.
class FakeWebRtcPlugin {
public:
    static const QString kOfferSdp;
    static const QString kAnswerSdp;

    explicit FakeWebRtcPlugin(engine::BinaryMessenger& platform);

    struct Call {
        QString method;
        QCborMap arguments;
    };
    std::vector<Call> calls;
    std::vector<Call> callsTo(const QString& method) const;
    int countOf(const QString& method) const { return static_cast<int>(callsTo(method).size()); }

    // Answers of the next calls.
    QCborArray statsReports;
    QCborArray devices;
    QString failingMethod;  // answers "internal" once set

    // Sends one event on the connection's event channel once the app listens; false when it never did.
    bool emitEvent(const QString& peerConnectionId, const QCborMap& event);
    bool emitCandidate(const QString& peerConnectionId, const QString& candidate);
    bool emitEndOfCandidates(const QString& peerConnectionId);
    bool emitState(const QString& peerConnectionId, const QString& type, const QString& state);

private:
    QCborValue handle(const engine::MethodCall& call);

    engine::BinaryMessenger& m_platform;
    engine::MethodChannel m_channel;
    int m_nextConnection = 0;
    std::map<QString, std::unique_ptr<engine::EventChannel>> m_events;
    std::map<QString, std::shared_ptr<engine::EventSink>> m_sinks;
    std::map<QString, QCborMap> m_localDescriptions;
    QSet<QString> m_disposed;
};

// Lets queued channel messages and replies go through on the event loop.
void drainEvents();

}  // namespace zelmo::testing
