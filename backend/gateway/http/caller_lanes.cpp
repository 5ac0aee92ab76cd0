#include "http/caller_lanes.h"

#include <QCoroFuture>
#include <QDateTime>
#include <QPromise>

#include <memory>

namespace zelmo::gateway {
namespace {

// Gives a lane back however the call holding it ends.
class HeldLane {
public:
    HeldLane(FairShareQueue& queue, QString caller) : m_queue(queue), m_caller(std::move(caller)) {}
    ~HeldLane() { m_queue.finished(m_caller); }
    HeldLane(const HeldLane&) = delete;
    HeldLane& operator=(const HeldLane&) = delete;

private:
    FairShareQueue& m_queue;
    const QString m_caller;
};

}  // namespace

CallerLanes::CallerLanes(const Limits& limits) : m_limits(limits), m_queue(limits.lanes, limits.share, limits.bounds) {}

QCoro::Task<HttpReply> CallerLanes::run(const HttpRequest& request, std::function<QCoro::Task<HttpReply>()> call) {
    // What is needed of the request is taken before the first wait: `call` may take the request away.
    const QString caller = request.caller;
    const std::shared_ptr<const ClientPresence> client = request.client;
    auto turn = std::make_shared<QPromise<void>>();
    QFuture<void> laneFree = turn->future();
    turn->start();
    const QDateTime queuedAt = m_limits.bounds.clock->now();
    if (!m_queue.submit(caller, request.anonymousCaller(), [turn] { turn->finish(); })) {
        co_return HttpReply::busy();
    }
    co_await laneFree;
    const HeldLane lane(m_queue, caller);
    if (client && client->gone()) {
        co_return HttpReply::empty(499);
    }
    if (queuedAt.msecsTo(m_limits.bounds.clock->now()) > m_limits.bounds.deadline.count()) {
        co_return HttpReply::busy();
    }
    co_return co_await call();
}

}  // namespace zelmo::gateway
