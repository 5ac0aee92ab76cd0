/*
 * Gets a call's microphone and remote audio running by two routes: the peer's stream callbacks set
 * in attach, and refresh, run from the periodic liveness check for what the callbacks did not
 * bring. m_activatedCallId marks the call whose microphone is done, m_attachedStreamId the remote
 * stream already attached. The work runs in detached coroutines, which look again after a wait
 * whether the call or the session still stands. finish clears the first mark, release the second;
 * the sink is kept between calls until dispose.
 */
#include "features/softphone/application/call_media_link.h"

#include "core/utils/async/run_detached.h"
#include "features/softphone/application/softphone_audio.h"
#include "features/softphone/application/softphone_host.h"
#include "platform/remote_audio_sink.h"
#include "platform/webrtc_client.h"
#include "ringlane/call.h"

#include <QDebug>

#include <chrono>
#include <exception>
#include <stdexcept>

namespace zelmo {

using namespace std::chrono_literals;

namespace {

const QString kNoAudioTrack = QStringLiteral("The selected microphone did not provide an audio track.");

constexpr auto kActivationInterval = 100ms;
// Fifty attempts 100 ms apart give the peer about 5 s to provide a local track, plus the time the
// attempts take.
constexpr int kActivationAttempts = 50;

// The stream is taken by value, so it stays alive while the coroutine waits for a track.
QCoro::Task<> enableAudio(std::shared_ptr<RtcMediaStream> stream, bool fullVolume) {
    for (const RtcMediaStream::Track& track : stream->audioTracks()) {
        QCoro::Task<> enabling = track->setEnabled(true);
        co_await std::move(enabling);
        if (fullVolume) {
            QCoro::Task<> volume = track->setVolume(1.0);
            co_await std::move(volume);
        }
    }
}

}  // namespace

CallMediaLink::CallMediaLink(SoftphoneHost& host, SoftphoneAudio& audio,
                             std::function<std::shared_ptr<ringlane::Call>()> current)
    : m_host(host), m_audio(audio), m_current(std::move(current)) {}

CallMediaLink::~CallMediaLink() = default;

bool CallMediaLink::isCurrent(const std::shared_ptr<ringlane::Call>& call) const {
    // isLive comes first, so that the getter and the state are not consulted once the host is no
    // longer live.
    return m_host.isLive() && call == m_current() && m_host.state().call();
}

void CallMediaLink::attach(const std::shared_ptr<ringlane::Call>& call) {
    // The handlers are stored in the call's peer, so they hold the call weakly to avoid a cycle.
    const std::weak_ptr<ringlane::Call> weakCall = call;
    if (call->peer) {
        call->peer->onLocalStream = m_host.guarded([this, weakCall](const std::shared_ptr<RtcMediaStream>& stream) {
            const std::shared_ptr<ringlane::Call> current = m_current();
            if (current && weakCall.lock() == current) {
                onLocalStream(stream);
            }
        });
    }
    // Started even without a peer, since activation keeps trying until there is a connection with
    // a local track.
    runDetached(_activateSdkMicrophone(call), QStringLiteral("Softphone :: microphone activation"));
    if (call->peer) {
        call->peer->onRemoteStream =
            m_host.guarded([this, weakCall](const ringlane::MediaSession&, const std::shared_ptr<RtcMediaStream>& stream) {
                if (const std::shared_ptr<ringlane::Call> current = weakCall.lock(); current && current == m_current()) {
                    onRemoteStream(current, stream);
                }
            });
    }
}

void CallMediaLink::refresh(const std::shared_ptr<ringlane::Call>& call, RtcPeerConnection& connection) {
    // Starts activation again for a call that is not marked yet, for example when its peer was
    // late.
    if (!m_activatedCallId || m_activatedCallId != call->callId) {
        runDetached(_activateSdkMicrophone(call), QStringLiteral("Softphone :: microphone activation"));
    }
    for (const std::shared_ptr<RtcMediaStream>& stream : connection.remoteStreams()) {
        // Only the first remote stream with audio is used. It is enabled at full volume on each
        // check, but attached only when its id differs from the attached one.
        if (stream->audioTracks().empty()) {
            continue;
        }
        m_audio.stopTone();
        call->stopAudio();
        runDetached(enableAudio(stream, true), QStringLiteral("Softphone :: enabling remote audio"));
        if (stream->id() != m_attachedStreamId) {
            runDetached(_attachRemoteAudio(stream), QStringLiteral("Softphone :: remote audio"));
        }
        break;
    }
}

// Without the mark a later activation is not skipped as already done.
void CallMediaLink::finish() { m_activatedCallId.reset(); }

// Clearing the id as well lets refresh attach a stream again, even one with the same id.
void CallMediaLink::release() {
    if (m_remoteAudio) {
        m_remoteAudio->clearSource();
    }
    m_attachedStreamId.reset();
}

void CallMediaLink::dispose() { m_remoteAudio.reset(); }

void CallMediaLink::onLocalStream(const std::shared_ptr<RtcMediaStream>& stream) {
    if (stream->audioTracks().empty()) {
        m_host.update({.errorMessage = kNoAudioTrack});
        return;
    }
    runDetached(enableAudio(stream, false), QStringLiteral("Softphone :: enabling the microphone"));
    m_host.updateCall({.isMuted = false});
}

void CallMediaLink::onRemoteStream(const std::shared_ptr<ringlane::Call>& call, const std::shared_ptr<RtcMediaStream>& stream) {
    // A stream without audio is left for refresh, which picks it up at a later check if it has a
    // track by then.
    if (stream->audioTracks().empty()) {
        return;
    }
    m_audio.stopTone();
    call->stopAudio();
    runDetached(enableAudio(stream, false), QStringLiteral("Softphone :: enabling remote audio"));
    runDetached(_attachRemoteAudio(stream), QStringLiteral("Softphone :: remote audio"));
}

QCoro::Task<> CallMediaLink::_activateSdkMicrophone(std::shared_ptr<ringlane::Call> call) {
    const auto alive = m_host.hold();
    if (m_activatedCallId && m_activatedCallId == call->callId) {
        co_return;
    }
    for (int attempt = 0; attempt < kActivationAttempts; ++attempt) {
        if (!isCurrent(call)) {
            co_return;
        }
        QCoro::Task<bool> enabling = enableMicrophoneTracks(call);
        const bool enabled = co_await std::move(enabling);
        // Checked again because the call may have ended or been replaced during the wait; its
        // result must not mark or unmute another call.
        if (!isCurrent(call)) {
            co_return;
        }
        if (enabled) {
            m_activatedCallId = call->callId;
            m_host.updateCall({.isMuted = false});
            co_return;
        }
        QCoro::Task<> waiting = m_host.clock().sleep(kActivationInterval);
        co_await std::move(waiting);
    }
    // The mark is set although no attempt succeeded; otherwise refresh would start another round
    // at each later check.
    if (isCurrent(call)) {
        m_activatedCallId = call->callId;
        m_host.update({.clearError = true});
        m_host.updateCall({.isMuted = false});
    }
}

QCoro::Task<bool> CallMediaLink::enableMicrophoneTracks(std::shared_ptr<ringlane::Call> call) {
    const std::shared_ptr<ringlane::MediaPeer> peer = call->peer;
    const std::shared_ptr<RtcPeerConnection> connection = peer ? peer->peerConnection() : nullptr;
    if (!connection) {
        co_return false;
    }
    // Counted after each track is enabled, so an exception midway keeps what was achieved: if the
    // second of two tracks throws, the count is 1 and the result true.
    int enabled = 0;
    try {
        peer->setMuteState();
        // On the desktop a local track that is enabled is an unmuted microphone: there is no separate
        // platform mute, and the connection sends exactly its local streams.
        const std::vector<std::shared_ptr<RtcMediaStream>> streams = connection->localStreams();
        for (const std::shared_ptr<RtcMediaStream>& stream : streams) {
            for (const RtcMediaStream::Track& track : stream->audioTracks()) {
                QCoro::Task<> enabling = track->setEnabled(true);
                co_await std::move(enabling);
                ++enabled;
            }
        }
    } catch (...) {
    }
    co_return enabled > 0;
}

QCoro::Task<> CallMediaLink::_attachRemoteAudio(std::shared_ptr<RtcMediaStream> stream) {
    const auto alive = m_host.hold();
    QString problem;
    try {
        WebRtcClient* engine = m_audio.devices().engine();
        if (!engine) {
            throw std::runtime_error("no media engine");
        }
        if (!m_remoteAudio) {
            m_remoteAudio = std::make_unique<RemoteAudioSink>(*engine);
        }
        // Set before the wait, so a refresh that runs meanwhile does not attach the same stream a
        // second time.
        m_attachedStreamId = stream->id();
        QCoro::Task<> attaching = m_remoteAudio->setSource(stream);
        co_await std::move(attaching);
        const std::optional<QString>& output = m_audio.devices().selectedOutputId();
        // dispose may have dropped the sink while the source was being set, so it is tested again
        // before routing. Without a selected output no route is set.
        if (m_host.isLive() && m_remoteAudio && output && !output->isEmpty()) {
            QCoro::Task<> routing = m_remoteAudio->routeTo(*output);
            co_await std::move(routing);
        }
    } catch (const std::exception& error) {
        problem = QString::fromUtf8(error.what());
    }
    // A failure is only logged; the call goes on and the agent is shown nothing.
    if (!problem.isEmpty()) {
        qDebug().noquote() << QStringLiteral("Unable to attach Windows remote audio: ") + problem;
    }
}

}  // namespace zelmo
