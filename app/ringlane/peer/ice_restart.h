#pragma once

#include "platform/rtc_peer_connection.h"
#include "ringlane/model/verto/receive/update_media_response.h"
#include "ringlane/peer/settled_description.h"

#include <QCoroTask>
#include <QString>

#include <memory>

namespace zelmo::ringlane {

class TxSocket;

// An ICE restart of a live call: a new offer that restarts ICE goes to the server as a media update
// once the new gathering settles, and the server's answer to that update is applied when it comes.
class IceRestart {
public:
    IceRestart(TxSocket& socket, SettledDescription& settled) : m_socket(socket), m_settled(settled) {}
    IceRestart(const IceRestart&) = delete;
    IceRestart& operator=(const IceRestart&) = delete;

    QCoro::Task<> restart(std::shared_ptr<RtcPeerConnection> connection, QString callId, QString sessionId);
    // `connection` is null when the session is gone or closed; `sessionId` names it in the log.
    static QCoro::Task<> applyAnswer(UpdateMediaResponse response, std::shared_ptr<RtcPeerConnection> connection,
                                     QString sessionId);
    // The session closes: a restart under way ends where it is.
    void cancel() { m_cancelled = true; }

private:
    void sendUpdate(const QString& callId, const QString& sessionId, const QString& sdp);

    TxSocket& m_socket;
    SettledDescription& m_settled;
    bool m_cancelled = false;
    // A restart that resumes after its owner went away finds this expired.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace zelmo::ringlane
