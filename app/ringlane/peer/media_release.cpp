/*
 * Winds media objects down one step at a time: each stop, close or dispose goes through
 * runDetached and is awaited before the next begins, so dispose comes last.
 */
#include "ringlane/peer/media_release.h"

#include "ringlane/utils/detached_task.h"

namespace zelmo::ringlane {

QCoro::Task<> releaseStream(std::shared_ptr<RtcMediaStream> stream) {
    if (!stream) {
        co_return;
    }
    // The shared pointer, taken by value, keeps the stream alive in the coroutine while the tracks
    // stop one after another.
    for (const auto& track : stream->tracks()) {
        QCoro::Task<> stopping = runDetached(track->stop(), QStringLiteral("Peer :: Error stopping a track"));
        co_await stopping;
    }
    QCoro::Task<> disposing = runDetached(stream->dispose(), QStringLiteral("Peer :: Error disposing the local stream"));
    co_await disposing;
}

QCoro::Task<> releaseConnection(std::shared_ptr<RtcPeerConnection> connection) {
    if (!connection) {
        co_return;
    }
    QCoro::Task<> closing = runDetached(connection->close(), QStringLiteral("Peer :: Error closing the connection"));
    co_await closing;
    QCoro::Task<> disposing = runDetached(connection->dispose(), QStringLiteral("Peer :: Error disposing the connection"));
    co_await disposing;
}

}  // namespace zelmo::ringlane
