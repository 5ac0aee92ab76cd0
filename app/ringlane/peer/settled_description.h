#pragma once

#include "platform/rtc_peer_connection.h"
#include "ringlane/peer/negotiation_quiet_period.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>

namespace zelmo::ringlane {

// Without trickle ICE a description goes out whole: from the gathering that starts now, once it has
// settled, the connection's local description (which then holds the candidates) is read and its text
// handed on, empty when the connection has none. A later wait replaces an earlier one.
class SettledDescription {
public:
    using Send = std::function<void(const QString& sdp)>;

    explicit SettledDescription(NegotiationQuietPeriod& quietPeriod) : m_quietPeriod(quietPeriod) {}
    SettledDescription(const SettledDescription&) = delete;
    SettledDescription& operator=(const SettledDescription&) = delete;

    // `failure` goes before the error in the log when reading the description fails.
    void whenSettled(std::shared_ptr<RtcPeerConnection> connection, Send send, QString failure);
    // The session closes: nothing is handed on any more, not even by a read under way.
    void cancel();

private:
    QCoro::Task<> readAndSend(std::shared_ptr<RtcPeerConnection> connection, Send send);

    NegotiationQuietPeriod& m_quietPeriod;
    bool m_cancelled = false;
    // A read that resumes after its owner went away finds this expired.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace zelmo::ringlane
