#pragma once

#include "http/fair_share_queue.h"
#include "http/http_reply.h"
#include "http/http_request.h"
#include "http/queue_bounds.h"

#include <QCoroTask>

#include <functional>

namespace zelmo::gateway {

// Calls that wait on something outside the gateway (the provider, mail), shared out among callers:
// at most `lanes` run at once, at most `share` of them for one caller (HttpRequest::caller: a user,
// else an address), so one caller's slow calls hold its own few lanes and never the others'. A call
// beyond its caller's share, or while every lane is busy, waits its turn (FairShareQueue); what waits
// is bounded by `bounds`.
class CallerLanes {
public:
    struct Limits {
        // Below the provider client's own connections (64 managers of 6), so no call waits in Qt's
        // queue behind another's: every wait is a turn taken here.
        int lanes = 256;
        // A page invokes a few functions at once; eight lets them all run while one user's flood of
        // slow provider calls holds eight lanes at most.
        int share = 8;
        QueueBounds bounds;
    };

    explicit CallerLanes(const Limits& limits);

    // `request` must outlive the returned task, which reads it only before its first wait.
    // Answers `request` with what `call` answers once a lane is free for its caller, giving the lane back
    // when that answer comes: 503 at once when too much waits, and after waiting past the deadline;
    // 499, without calling, when the client has gone meanwhile.
    QCoro::Task<HttpReply> run(const HttpRequest& request, std::function<QCoro::Task<HttpReply>()> call);

private:
    const Limits m_limits;
    FairShareQueue m_queue;
};

}  // namespace zelmo::gateway
