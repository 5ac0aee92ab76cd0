/*
 * Drives the audio side of one call from capture to teardown. An outgoing call builds its session
 * and then makes an offer; an incoming one builds its session, applies the caller's description
 * and only then answers. With trickle ICE the message leaves as soon as the local description is
 * set, otherwise m_settledDescription sends it later. The coroutines share m_session,
 * m_sessionClosed and m_alive: a wait may outlast the session or the peer itself, so code that
 * resumes asks about them before it touches members again. Closing sets the flag first and
 * releases the media in the background.
 */
#include "ringlane/peer/peer.h"

#include "platform/webrtc_client.h"
#include "ringlane/model/verto/send/invite_answer_message.h"
#include "ringlane/telnyx_client.h"
#include "ringlane/tx_socket.h"
#include "ringlane/utils/detached_task.h"
#include "ringlane/utils/logging/global_logger.h"
#include "ringlane/utils/random_string.h"
#include "ringlane/utils/sdp_utils.h"
#include "ringlane/peer/media_release.h"
#include "ringlane/utils/stats/call_timing_benchmark.h"

#include <QUuid>

#include <exception>

namespace zelmo::ringlane {
namespace {

const QString kOutbound = QStringLiteral("outbound");
const QString kInbound = QStringLiteral("inbound");

QString errorText(const std::exception& error) {
    return QString::fromUtf8(error.what());
}

// Turns the bool task of startStats() into one without a result for runDetached. An exception
// still passes through the co_await, so it reaches the wrapper that logs it.
QCoro::Task<> ignoreResult(QCoro::Task<bool> task) {
    co_await task;
}

}  // namespace

// Members are built in the order the header declares them, whatever the order here. m_statistics,
// m_quietPeriod and m_settledDescription are handed to other parts, so they must stay declared
// ahead of the parts that take them. The candidate sender and the settled description share one
// quiet period.
Peer::Peer(WebRtcClient& webRtc, TxSocket& socket, TelnyxClient& client, const MediaPeerSettings& settings, Clock& clock)
    : m_webRtc(webRtc),
      m_socket(socket),
      m_client(client),
      m_selfId(randomString()),
      m_debug(settings.debug),
      m_useTrickleIce(settings.trickleIce),
      m_configuration(settings.iceServers, settings.audioConstraints),
      m_statistics(client, socket, clock, settings.debug),
      m_quietPeriod(clock),
      m_localCandidates(socket, client.latencyTracker(), m_quietPeriod, clock, settings.trickleIce,
                        settings.providerIceHosts),
      m_settledDescription(m_quietPeriod),
      m_iceRestart(socket, m_settledDescription),
      m_connectionStates(client, m_statistics, clock),
      m_audioControls(webRtc) {}

// m_signalContext is declared after the parts and so is destroyed before them: the connection's
// signals are cut off before the objects their handlers use go away.
Peer::~Peer() {
    // Work still under way ends when it resumes; the statistics go with the peer.
    m_alive.reset();
    // A call dropped without a hang-up must not leave the microphone or the connection running.
    if (m_session && !m_sessionClosed) {
        // With m_alive already reset, the finishSession() started from here finds the peer gone
        // and leaves the statistics alone. It works on its own copies of the stream, the
        // connection and the id, so it can outlast this destructor.
        closeSession();
    }
}

// ---- configuration ------------------------------------------------------------------------------

Json Peer::connectionConfiguration() const { return m_configuration.connection(); }

Json Peer::offerConstraints() { return PeerConfiguration::offerConstraints(); }

Json Peer::userMediaConstraints() const { return m_configuration.userMedia(); }

// ---- media session ------------------------------------------------------------------------------

QCoro::Task<std::shared_ptr<RtcMediaStream>> Peer::createStream() {
    // Held in the coroutine's own frame, so it can still be asked once the peer and its members no
    // longer exist.
    const std::weak_ptr<bool> alive = m_alive;
    QCoro::Task<std::shared_ptr<RtcMediaStream>> capturing = m_webRtc.getUserMedia(userMediaConstraints());
    std::shared_ptr<RtcMediaStream> stream = co_await capturing;
    if (!alive.expired() && !m_sessionClosed && onLocalStream) {
        onLocalStream(stream);
    }
    // Returned even when it was not announced, so that createSession() can release it. Only a
    // local is used here, because the onLocalStream handler may itself have dropped the peer.
    co_return stream;
}

QCoro::Task<bool> Peer::createSession(QString callId, QString callerNumber, QString destinationNumber,
                                      QString direction) {
    const std::weak_ptr<bool> alive = m_alive;
    // Stored at once, so that remote candidates arriving meanwhile wait in it.
    m_session = MediaSession{m_selfId, nullptr, false, {}};
    // This id goes to the statistics only; the session is kept under m_selfId.
    const QString peerId = QUuid::createUuid().toString(QUuid::WithoutBraces);

    GlobalLogger::i(QStringLiteral("Peer :: Using ICE servers ") + m_configuration.iceServerSummary());

    // The microphone and the connection are asked for together.
    QCoro::Task<std::shared_ptr<RtcMediaStream>> capturing = createStream();
    QCoro::Task<std::shared_ptr<RtcPeerConnection>> connecting =
        m_webRtc.createPeerConnection(connectionConfiguration(), offerConstraints());
    std::shared_ptr<RtcMediaStream> stream;
    std::shared_ptr<RtcPeerConnection> connection;
    std::exception_ptr failure;
    // Both results are awaited even if the first fails, because the second may still bring a
    // connection that has to be released. When both fail, the capture error is kept and the
    // connection error is dropped.
    try {
        stream = co_await capturing;
    } catch (...) {
        failure = std::current_exception();
    }
    try {
        connection = co_await connecting;
    } catch (...) {
        if (!failure) {
            failure = std::current_exception();
        }
    }
    if (failure || alive.expired() || m_sessionClosed) {
        // Whatever was obtained for a session that will not happen is given back.
        runDetached(releaseStream(stream), QStringLiteral("Peer :: Error releasing the microphone"));
        // Neither release is awaited, so a failure reaches the caller without waiting for the
        // media to be given back.
        runDetached(releaseConnection(connection), QStringLiteral("Peer :: Error releasing the connection"));
        if (failure) {
            std::rethrow_exception(failure);
        }
        co_return false;
    }
    // From here closeSession() finds the stream and the connection in the members and is the one
    // to release them. Had it run earlier it would have found null in both, which is why the
    // branch above gives them back itself.
    m_localStream = stream;
    m_peerConnection = connection;
    CallTimingBenchmark::mark(QStringLiteral("media_stream_acquired"));
    CallTimingBenchmark::mark(QStringLiteral("peer_connection_created"));
    m_connectionStates.milestone(QStringLiteral("media_devices_acquired"));
    m_connectionStates.milestone(QStringLiteral("peer_connection_created"));

    // Comes after m_peerConnection is set, since startStats() passes that member on. It runs
    // detached, so slow or failing statistics do not hold up the call.
    runDetached(ignoreResult(startStats(callId, peerId, callerNumber, destinationNumber, direction)),
                QStringLiteral("Peer :: Error starting statistics"));

    // Connected before the wait on addStream(), so that a remote stream reported during that wait
    // is not missed.
    QObject::connect(connection.get(), &RtcPeerConnection::streamAdded, &m_signalContext,
                     [this](const std::shared_ptr<RtcMediaStream>& added) { onStreamAdded(added); });
    QCoro::Task<> adding = connection->addStream(stream);
    co_await adding;
    // Nothing is released on this path: the members were already filled, so closeSession(), called
    // directly or by the destructor, has taken both over.
    if (alive.expired() || m_sessionClosed) {
        co_return false;
    }
    installHandlers(*connection);
    // Until this line the session's own pointer is null although m_peerConnection is set, so
    // handleRemoteCandidate() queues what arrives and startIceRenegotiation() refuses to run.
    m_session->peerConnection = connection;
    m_client.latencyTracker().markPeerSetupComplete(m_callId);
    co_return true;
}

// Routes the connection's signals to the parts that handle them. The lambdas capture the bare peer
// pointer, so each needs the context object: Qt drops the connections when it is destroyed. A
// handler added without it could be called on a peer that is gone.
void Peer::installHandlers(RtcPeerConnection& connection) {
    QObject* context = &m_signalContext;
    QObject::connect(&connection, &RtcPeerConnection::iceCandidate, context,
                     [this](const RtcIceCandidate& candidate) {
                         // The statistics hear of each local candidate before the sender deals
                         // with it.
                         m_statistics.localCandidate(candidate);
                         m_localCandidates.onCandidate(candidate);
                     });
    QObject::connect(&connection, &RtcPeerConnection::iceGatheringEnded, context,
                     [this] { m_localCandidates.onGatheringEnded(); });
    QObject::connect(&connection, &RtcPeerConnection::iceConnectionStateChanged, context,
                     [this](const QString& state) { m_connectionStates.iceConnectionStateChanged(state); });
    QObject::connect(&connection, &RtcPeerConnection::connectionStateChanged, context,
                     [this](const QString& state) { m_connectionStates.connectionStateChanged(state); });
    QObject::connect(&connection, &RtcPeerConnection::signalingStateChanged, context,
                     [this](const QString& state) { m_connectionStates.signalingStateChanged(state); });
    QObject::connect(&connection, &RtcPeerConnection::iceGatheringStateChanged, context,
                     [this](const QString& state) { m_connectionStates.iceGatheringStateChanged(state); });
    QObject::connect(&connection, &RtcPeerConnection::streamRemoved, context,
                     [this](const QString& streamId) { onStreamRemoved(streamId); });
}

// ---- placing a call -----------------------------------------------------------------------------

QCoro::Task<> Peer::invite(InviteRequest request) {
    const std::weak_ptr<bool> alive = m_alive;
    m_callId = request.callId;
    m_direction = kOutbound;
    // The parts need the call id before createSession() runs, because that already records
    // milestones through m_connectionStates.
    m_localCandidates.setCallId(m_callId);
    m_connectionStates.setCallId(m_callId);
    // A failed capture or connection is not caught here and reaches whoever awaits invite().
    // Standard exceptions from the offer step are logged inside sendOffer() instead.
    QCoro::Task<bool> creating = createSession(request.callId, request.callerNumber, request.destinationNumber, kOutbound);
    const bool created = co_await creating;
    if (!created || alive.expired()) {
        co_return;
    }
    QCoro::Task<> offering = sendOffer(std::move(request));
    co_await offering;
}

QCoro::Task<> Peer::sendOffer(InviteRequest request) {
    const std::weak_ptr<bool> alive = m_alive;
    // The copy keeps the connection object alive across the waits below, even if the peer is
    // destroyed in the meantime.
    const std::shared_ptr<RtcPeerConnection> connection = m_peerConnection;
    // The order matters: m_sessionClosed is read through the peer, so it may be looked at only
    // after the marker has shown that the peer still exists. It is asked again after each wait.
    const auto stale = [&] { return alive.expired() || m_sessionClosed; };
    try {
        QCoro::Task<RtcSessionDescription> creating = connection->createOffer(offerConstraints());
        const RtcSessionDescription offer = co_await creating;
        if (stale()) {
            co_return;
        }
        CallTimingBenchmark::mark(QStringLiteral("offer_created"));
        m_connectionStates.milestone(QStringLiteral("sdp_negotiation_started"));
        m_connectionStates.milestone(QStringLiteral("local_sdp_created"));
        QCoro::Task<> setting = connection->setLocalDescription(offer);
        co_await setting;
        if (stale()) {
            co_return;
        }
        CallTimingBenchmark::mark(QStringLiteral("local_offer_sdp_set"));
        m_connectionStates.milestone(QStringLiteral("local_sdp_set"));
        if (m_useTrickleIce) {
            // The far end learns of trickling from the description; our own connection keeps the
            // text it made.
            sendInvite(request, SdpUtils::addTrickleIceCapability(offer.sdp, true));
            CallTimingBenchmark::mark(QStringLiteral("invite_sent"));
            m_connectionStates.milestone(QStringLiteral("invite_sent"));
            co_return;
        }
        // The request is copied into the callback, since this coroutine may have ended by the time
        // it runs. The callback uses the peer without asking m_alive; what ends the wait is the
        // cancel in closeSession(), which the destructor also calls for a session still open.
        m_settledDescription.whenSettled(
            connection,
            [this, request](const QString& sdp) {
                sendInvite(request, sdp);
                CallTimingBenchmark::mark(QStringLiteral("ice_gathering_complete"));
                CallTimingBenchmark::mark(QStringLiteral("invite_sent"));
                m_connectionStates.milestone(QStringLiteral("ice_gathering_complete"));
                m_connectionStates.milestone(QStringLiteral("invite_sent"));
            },
            QStringLiteral("Peer :: Error sending the invite"));
    } catch (const std::exception& error) {
        // Uses no member, because a failing wait may resume after the peer is gone. The error
        // stops here, so invite() ends normally although no invite was sent.
        GlobalLogger::e(QStringLiteral("Peer :: ") + errorText(error));
    }
}

void Peer::sendInvite(const InviteRequest& request, const QString& sdp) {
    // The session id comes from the request here, whereas sendAnswerMessage() uses m_selfId. The
    // last field holds the answering device's token, which an invite does not have.
    const InviteParams params{DialogParams::forCall(request.callId, request.callerName, request.callerNumber,
                                                    request.encodedClientState, request.destinationNumber),
                              sdp, request.sessionId, m_useTrickleIce, std::nullopt};
    m_socket.send(InviteAnswerMessage(InviteAnswerMessage::Kind::invite, params).encode());
}

// ---- answering a call ---------------------------------------------------------------------------

QCoro::Task<> Peer::accept(AcceptRequest request) {
    const std::weak_ptr<bool> alive = m_alive;
    const auto stale = [&] { return alive.expired() || m_sessionClosed; };
    CallTimingBenchmark::start(false);
    m_callId = request.callId;
    m_direction = kInbound;
    m_localCandidates.setCallId(m_callId);
    m_connectionStates.setCallId(m_callId);
    QCoro::Task<bool> creating = createSession(request.callId, request.callerNumber, request.remoteNumber, kInbound);
    const bool created = co_await creating;
    if (!created || stale()) {
        co_return;
    }
    // When the invite brings no description the statistics are told nothing, while the connection
    // is still handed an offer with empty text.
    if (request.invite.sdp) {
        m_statistics.remoteDescription(*request.invite.sdp);
    }
    // The offer has to be in place before sendAnswer() runs, since WebRTC can create an answer
    // only to a remote offer it already holds. If the connection refuses the offer, the exception
    // leaves accept() and no answer is attempted.
    QCoro::Task<> applying =
        setRemoteAndFlush(RtcSessionDescription{request.invite.sdp.value_or(QString()), QStringLiteral("offer")});
    co_await applying;
    if (stale()) {
        co_return;
    }
    // Set before sendAnswer(), because setting the local description there starts ICE gathering,
    // and the candidates it yields go to m_localCandidates.
    m_localCandidates.setAnswering(true);
    QCoro::Task<> answering = sendAnswer(std::move(request));
    co_await answering;
}

QCoro::Task<> Peer::sendAnswer(AcceptRequest request) {
    const std::weak_ptr<bool> alive = m_alive;
    const std::shared_ptr<RtcPeerConnection> connection = m_peerConnection;
    const auto stale = [&] { return alive.expired() || m_sessionClosed; };
    try {
        QCoro::Task<RtcSessionDescription> creating = connection->createAnswer(offerConstraints());
        const RtcSessionDescription answer = co_await creating;
        if (stale()) {
            co_return;
        }
        // In this method the benchmark marks are taken with trickle ICE only, while the milestones
        // are recorded in both modes.
        if (m_useTrickleIce) {
            CallTimingBenchmark::mark(QStringLiteral("local_answer_created"));
        }
        m_connectionStates.milestone(QStringLiteral("sdp_negotiation_started"));
        m_connectionStates.milestone(QStringLiteral("local_sdp_created"));
        QCoro::Task<> setting = connection->setLocalDescription(answer);
        co_await setting;
        if (stale()) {
            co_return;
        }
        if (m_useTrickleIce) {
            CallTimingBenchmark::mark(QStringLiteral("local_sdp_set"));
        }
        m_connectionStates.milestone(QStringLiteral("local_sdp_set"));
        if (m_useTrickleIce) {
            sendAnswerMessage(request, SdpUtils::addTrickleIceCapability(answer.sdp, true));
            CallTimingBenchmark::mark(QStringLiteral("answer_sent"));
            m_connectionStates.milestone(QStringLiteral("answer_sent"));
            co_return;
        }
        // The callback sends the text it is given, not answer.sdp, which was made before any
        // candidates were gathered. The notes on lifetime and cancelling in sendOffer() hold here
        // too.
        m_settledDescription.whenSettled(
            connection,
            [this, request](const QString& sdp) {
                sendAnswerMessage(request, sdp);
                m_connectionStates.milestone(QStringLiteral("ice_gathering_complete"));
                m_connectionStates.milestone(QStringLiteral("answer_sent"));
            },
            QStringLiteral("Peer :: Error sending the answer"));
    } catch (const std::exception& error) {
        GlobalLogger::e(QStringLiteral("Peer :: ") + errorText(error));
    }
}

void Peer::sendAnswerMessage(const AcceptRequest& request, const QString& sdp) {
    // Only the kind of message differs for an attach; the parameters are the same. The caller's
    // number also fills the place where sendInvite() puts the caller's name.
    const auto kind = request.isAttach ? InviteAnswerMessage::Kind::attach : InviteAnswerMessage::Kind::answer;
    // The answer names us by the session's own id, not the client's session.
    const InviteParams params{DialogParams::forCall(request.callId, request.callerNumber, request.callerNumber,
                                                    request.clientState, request.remoteNumber),
                              sdp, m_selfId, m_useTrickleIce, request.answeredDeviceToken};
    m_socket.send(InviteAnswerMessage(kind, params).encode());
}

// ---- the far end's description and candidates ---------------------------------------------------

QCoro::Task<> Peer::remoteSessionReceived(QString sdp) {
    const std::weak_ptr<bool> alive = m_alive;
    CallTimingBenchmark::start(true);
    m_statistics.remoteDescription(sdp);
    // The session's pointer is filled after m_peerConnection, so finding it set also proves the
    // member that setRemoteAndFlush() uses. After closing, the description reaches the statistics
    // but not the connection.
    if (m_session && m_session->peerConnection && !m_sessionClosed) {
        QCoro::Task<> applying = setRemoteAndFlush(RtcSessionDescription{sdp, QStringLiteral("answer")});
        co_await applying;
        if (!alive.expired()) {
            CallTimingBenchmark::mark(QStringLiteral("remote_answer_sdp_set"));
        }
    }
}

QCoro::Task<> Peer::setRemoteAndFlush(RtcSessionDescription description) {
    const std::weak_ptr<bool> alive = m_alive;
    const std::shared_ptr<RtcPeerConnection> connection = m_peerConnection;
    // If this throws, remoteDescriptionSet stays false and the waiting candidates stay queued; the
    // caller gets the exception.
    QCoro::Task<> setting = connection->setRemoteDescription(description);
    co_await setting;
    if (alive.expired() || m_sessionClosed) {
        co_return;
    }
    if (description.type == QLatin1String("offer")) {
        CallTimingBenchmark::mark(QStringLiteral("remote_sdp_set"));
    }
    m_connectionStates.milestone(QStringLiteral("remote_sdp_received"));
    m_connectionStates.milestone(QStringLiteral("remote_sdp_set"));
    // Must be set before the queue is emptied. The loop below waits between candidates, and one
    // that arrives in such a gap then goes straight to the connection instead of into a queue that
    // has already been taken.
    m_session->remoteDescriptionSet = true;
    // Moving the queue into a local leaves the loop with nothing but locals, so it needs no check
    // on the peer between waits, and no later push_back can disturb the iteration.
    const std::vector<RtcIceCandidate> waiting = std::exchange(m_session->remoteCandidates, {});
    for (const RtcIceCandidate& candidate : waiting) {
        // Entries without text are skipped: of three waiting candidates with the second one empty,
        // the first and third are added, in the order they arrived.
        if (candidate.candidate.isEmpty()) {
            continue;
        }
        GlobalLogger::i(QStringLiteral("Peer :: Adding queued candidate: ") + candidate.candidate);
        // One candidate the connection refuses must not hold up the call.
        QCoro::Task<> adding = runDetached(connection->addCandidate(candidate), QStringLiteral("Peer :: Error adding remote candidate"));
        co_await adding;
    }
}

void Peer::handleRemoteCandidate(QString callId, QString candidate, QString sdpMid, int sdpMLineIndex) {
    GlobalLogger::i(QStringLiteral("Peer :: Handling remote candidate for call %1: %2").arg(callId, candidate));
    try {
        // Counted before the checks below, so the statistics also see candidates that are then
        // queued or dropped.
        m_statistics.remoteCandidate(candidate);
        RtcIceCandidate remote{candidate, sdpMid, sdpMLineIndex};
        // With no session, or a closed one, the candidate is dropped rather than queued, as
        // nothing would ever take it out again.
        if (!m_session || m_sessionClosed) {
            GlobalLogger::w(QStringLiteral("Peer :: No session or peer connection available for call ") + callId);
            return;
        }
        if (!m_session->peerConnection || !m_session->remoteDescriptionSet) {
            // The connection cannot take it before it holds the far end's description.
            GlobalLogger::d(QStringLiteral("Peer :: Remote candidate waits for the session of call ") + callId);
            m_session->remoteCandidates.push_back(std::move(remote));
            return;
        }
        // Not awaited, as this method is no coroutine. The try block catches only what is thrown
        // during the call itself; a failure that comes later is left to runDetached.
        runDetached(m_session->peerConnection->addCandidate(std::move(remote)),
                    QStringLiteral("Peer :: Error adding remote candidate"));
    } catch (const std::exception& error) {
        GlobalLogger::e(QStringLiteral("Peer :: Error handling remote candidate: ") + errorText(error));
    }
}

// ---- remote streams -----------------------------------------------------------------------------

void Peer::onStreamAdded(const std::shared_ptr<RtcMediaStream>& stream) {
    const std::weak_ptr<bool> alive = m_alive;
    if (onRemoteStream && m_session) {
        onRemoteStream(*m_session, stream);
        // The handler just called may have dropped the peer, and the lines below would then write
        // to members that no longer exist.
        if (alive.expired()) {
            return;
        }
    }
    m_remoteStreams.push_back(stream);
    m_statistics.streamAdded(*stream);
}

void Peer::onStreamRemoved(const QString& streamId) {
    // The signal carries only an id, so streams are matched by it. An unknown id removes nothing;
    // if several entries share the id, all of them go.
    std::erase_if(m_remoteStreams, [&](const auto& stream) { return stream->id() == streamId; });
}

// ---- microphone and loudspeaker -----------------------------------------------------------------

void Peer::muteUnmuteMic() { m_audioControls.toggleMicrophone(m_localStream); }

// Works in one direction only: it asks for the microphone to be enabled, whatever its state, while
// muteUnmuteMic() toggles it. The stream passed on is null until createSession() has stored it and
// again after closeSession().
void Peer::setMuteState() { m_audioControls.enableMicrophone(m_localStream); }

void Peer::enableSpeakerPhone() { m_audioControls.enableSpeakerPhone(m_localStream); }

// ---- closing ------------------------------------------------------------------------------------

void Peer::closeSession() {
    if (!m_session) {
        GlobalLogger::d(QStringLiteral("Peer :: No session to close"));
        return;
    }
    if (m_sessionClosed) {
        return;
    }
    // Set before anything else, so that a second call returns early and coroutines that resume
    // later see the session as closed. m_session itself is kept, which is why other methods must
    // test this flag as well as the session.
    m_sessionClosed = true;
    // Cancelled before the media is released, so that a description settling late does not send an
    // invite, an answer or a media update for a closed call.
    m_settledDescription.cancel();
    m_iceRestart.cancel();
    m_localCandidates.cancel();
    // The stream is moved out, so the microphone controls get null from now on, while the
    // connection is only copied and peerConnection() still returns it. If createSession() is still
    // waiting for its media, both are null here and it releases them itself when it resumes.
    runDetached(finishSession(std::exchange(m_localStream, nullptr), m_peerConnection, m_session->sid),
                QStringLiteral("Peer :: Error closing the media session"));
}

QCoro::Task<> Peer::finishSession(std::shared_ptr<RtcMediaStream> stream, std::shared_ptr<RtcPeerConnection> connection,
                                  QString sid) {
    const std::weak_ptr<bool> alive = m_alive;
    QCoro::Task<> releasing = releaseStream(std::move(stream));
    co_await releasing;
    // The statistics belong to the peer, so they are stopped only while it exists, and ahead of
    // the connection's closing. The last step uses just the pointer this coroutine holds and
    // therefore runs either way.
    if (!alive.expired()) {
        QCoro::Task<> stopping = stopStats(sid);
        co_await stopping;
    }
    QCoro::Task<> closing = releaseConnection(std::move(connection));
    co_await closing;
}

// ---- statistics ---------------------------------------------------------------------------------

QCoro::Task<bool> Peer::startStats(QString callId, QString peerId, QString callerNumber, QString destinationNumber,
                                   QString direction) {
    // The call may set its quality handler later; the reporter always asks the current one.
    return m_statistics.start(m_peerConnection, std::move(callId), std::move(peerId), std::move(callerNumber),
                              std::move(destinationNumber), std::move(direction),
                              [this](const CallQualityMetrics& metrics) {
                                  if (onCallQualityChange) {
                                      onCallQualityChange(metrics);
                                  }
                              });
}

QCoro::Task<> Peer::stopStats(QString id) {
    // Hands back the task of m_statistics without a coroutine of its own, so the work depends on
    // the peer still being there.
    return m_statistics.stop(std::move(id));
}

QCoro::Task<> Peer::postCallReport(QString callId, std::optional<QString> callerNumber,
                                   std::optional<QString> destinationNumber, QString direction, QString state) {
    return m_statistics.postCallReport(std::move(callId), std::move(callerNumber), std::move(destinationNumber),
                                       std::move(direction), std::move(state));
}

// ---- ICE restart --------------------------------------------------------------------------------

QCoro::Task<> Peer::startIceRenegotiation(QString callId, QString sessionId) {
    GlobalLogger::i(QStringLiteral("Peer :: Starting ICE renegotiation for call: ") + callId);
    // The session's id is m_selfId, so the caller has to pass the peer's own id here, not the
    // client's session id that an invite carries.
    if (!m_session || m_session->sid != sessionId) {
        GlobalLogger::e(QStringLiteral("Peer :: No session found for ID: ") + sessionId);
        co_return;
    }
    // A closed session still holds its connection pointer, so the pointer alone does not show that
    // a restart is possible.
    if (!m_session->peerConnection || m_sessionClosed) {
        GlobalLogger::e(QStringLiteral("Peer :: No peer connection found for session: ") + sessionId);
        co_return;
    }
    QCoro::Task<> restarting = m_iceRestart.restart(m_session->peerConnection, std::move(callId), std::move(sessionId));
    co_await restarting;
}

QCoro::Task<> Peer::handleUpdateMediaResponse(UpdateMediaResponse response) {
    // Without an open session applyAnswer() is given a null connection. The flag is needed for
    // that, since a closed session keeps its pointer.
    const bool open = m_session && !m_sessionClosed;
    return IceRestart::applyAnswer(std::move(response), open ? m_session->peerConnection : nullptr, m_selfId);
}

}  // namespace zelmo::ringlane
