#pragma once

#include "base/clock.h"

#include <QString>

#include <memory>

namespace zelmo::ringlane {

class PeerStatistics;
class TelnyxClient;

// Follows the state changes of a call's connection: logs and times them, marks the call's setup
// milestones, feeds the statistics, and makes the call active once its media is up (switching the
// loudspeaker on again shortly after, when the call wants it).
//
// Making the call active runs the application's callbacks, which may let go of the call and of the
// watch's owner with it; the watch touches nothing of its own after that.
class ConnectionStateWatch {
public:
    ConnectionStateWatch(TelnyxClient& client, PeerStatistics& statistics, Clock& clock)
        : m_client(client), m_statistics(statistics), m_clock(clock) {}
    ConnectionStateWatch(const ConnectionStateWatch&) = delete;
    ConnectionStateWatch& operator=(const ConnectionStateWatch&) = delete;

    void setCallId(const QString& callId) { m_callId = callId; }
    // Marks a setup milestone of the call.
    void milestone(const QString& name);

    void iceGatheringStateChanged(const QString& state);
    void iceConnectionStateChanged(const QString& state);
    void connectionStateChanged(const QString& state);
    void signalingStateChanged(const QString& state);

private:
    void iceConnected();

    TelnyxClient& m_client;
    PeerStatistics& m_statistics;
    Clock& m_clock;
    QString m_callId;
    std::unique_ptr<Timer> m_speakerPhoneTimer;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace zelmo::ringlane
