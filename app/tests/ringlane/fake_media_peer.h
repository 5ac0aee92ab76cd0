/*
 * Declares a test double that keeps what it is handed in public containers, so a test can run the
 * call code and then inspect them. Whether it also sends is fixed at construction, and the
 * remaining calls are counted, flagged or answered with an empty result.
 */
#pragma once

#include "ringlane/peer/media_peer.h"

#include <QStringList>

#include <functional>

#include <vector>

namespace zelmo::ringlane::testing {

// A media peer that records what the call asks of it. Given a way to send, it answers invites and
// answers with a canned local description the way a real peer would, without trickle.
class FakeMediaPeer final : public MediaPeer {
public:
    static const QString kLocalSdp;

    // Leaves the send function empty, so invites and accepts are recorded without a message going
    // out.
    FakeMediaPeer() = default;
    FakeMediaPeer(std::function<void(const QString&)> send, QString sessionId)
        : m_send(std::move(send)), m_sessionId(std::move(sessionId)) {}

    struct Candidate {
        QString callId;
        QString candidate;
        QString sdpMid;
        int sdpMLineIndex = 0;
    };

    QCoro::Task<> invite(InviteRequest request) override;
    QCoro::Task<> accept(AcceptRequest request) override;
    QCoro::Task<> remoteSessionReceived(QString sdp) override;
    void handleRemoteCandidate(QString callId, QString candidate, QString sdpMid, int sdpMLineIndex) override;
    QCoro::Task<> handleUpdateMediaResponse(UpdateMediaResponse response) override;
    void muteUnmuteMic() override { ++muteToggles; }
    void setMuteState() override {}
    void enableSpeakerPhone() override { speakerPhone = true; }
    void closeSession() override { ++closedSessions; }
    // Code that asks for the connection must cope with null when it runs on this fake.
    std::shared_ptr<RtcPeerConnection> peerConnection() const override { return nullptr; }
    QString direction() const override { return {}; }
    QCoro::Task<> stopStats(QString) override { co_return; }
    QCoro::Task<> postCallReport(QString, std::optional<QString>, std::optional<QString>, QString, QString) override {
        co_return;
    }

    std::vector<InviteRequest> invites;
    std::vector<AcceptRequest> accepts;
    std::vector<UpdateMediaResponse> mediaUpdates;
    QStringList remoteSdps;
    std::vector<Candidate> candidates;
    int muteToggles = 0;
    // Stays true once set, so it shows that the speaker was asked for but not how often.
    bool speakerPhone = false;
    int closedSessions = 0;

private:
    std::function<void(const QString&)> m_send;
    QString m_sessionId;
};

}  // namespace zelmo::ringlane::testing
