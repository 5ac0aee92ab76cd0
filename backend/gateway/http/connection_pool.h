#pragma once

#include "db/pg_connection.h"
#include "http/async_http_service.h"
#include "http/caller_time_budget.h"
#include "http/fair_share_queue.h"
#include "http/heavy_work_slots.h"
#include "http/http_service.h"
#include "http/pool_limits.h"

#include <base/clock.h>

#include <QMutex>
#include <QThreadPool>
#include <QWaitCondition>

#include <functional>
#include <memory>
#include <vector>

namespace zelmo::gateway {

// Requests answered on a few threads, each with a database connection and a service of its own over
// it, so that they overlap: a long statement, a bucket listed or a file written, no longer waits for
// another's. The gateway keeps one pool for REST reads, one for REST writes and rpc (RestPool), and one
// for storage.
//
// Each caller holds at most its share of the connections (FairShareQueue, by HttpRequest::caller:
// a signed-in user, else the address, callers holding the service key apart from those without; those
// without a user take turns apart from users), and with a `budget` every caller but the service key's
// holder takes at most its due of their time (by user, else by address: a request over it waits before
// it joins the queue, holding nothing); a freed connection goes to the waiting caller who owes the
// least of it, and half of them are kept for callers who hold none and owe little, so many users
// each within their due but together keeping the other connections busy with long statements leave
// another, who asks now and then, a connection free; callers whose requests lately each held a
// connection long share `heavySlots` with those of the other pools, as do requests of a kind that
// lately held one long, whoever sends them (FairShareQueue::WorkKind), and a caller who asks for work
// of such a kind, or waits with work of a new kind whose first request proves long, stands heavy at once,
// so that its other requests wait for the heavy slots before it has run any; what waits is bounded, and a
// request that waited past its deadline is answered 503, one whose client has gone is dropped, both
// without reaching the database.
//
// libpq keeps a connection's buffers as large as the largest message it has read or sent: once a
// second, one idle connection that has carried a large one is opened afresh on a pool thread, so a
// burst of large answers leaves no memory behind for long, and a stream of them costs the database
// one new session a second, not one each.
//
// handle() may be called from any thread that serves HTTP; a pool thread sees only the request, its
// own connection and its own service.
class ConnectionPool final : public AsyncHttpService {
public:
    // Makes the service that answers over `connection`, on whichever pool thread holds it.
    using MakeService = std::function<std::unique_ptr<HttpService>(PgConnection& connection)>;

    // Opens `connections` (at least one) connections at once.
    ConnectionPool(const QByteArray& conninfo, int connections, const PoolLimits& limits, CallerTimeBudget* budget,
                   HeavyWorkSlots* heavySlots, const MakeService& makeService);
    ~ConnectionPool() override;
    ConnectionPool(const ConnectionPool&) = delete;
    ConnectionPool& operator=(const ConnectionPool&) = delete;

    QCoro::Task<HttpReply> handle(HttpRequest request) override;

private:
    struct Member {
        Member(const QByteArray& conninfo, std::chrono::milliseconds statementTimeout) : connection(conninfo, statementTimeout) {}
        PgConnection connection;
        std::unique_ptr<HttpService> service;
        bool swollen = false;  // its connection has carried a large message since it was opened
    };

    HttpReply answerOnMember(const HttpRequest& request);
    // Work of `kind`, not seen lately, took `took`: the callers waiting with work of the kind stand as
    // ones whose requests take that long.
    void learnedUnseen(const QString& kind, std::chrono::microseconds took);
    // Opens one idle swollen connection afresh, on a pool thread.
    void renewOneSwollen();
    void giveBack(Member* member, bool swollen);

    const PoolLimits m_limits;
    std::vector<std::unique_ptr<Member>> m_members;
    QMutex m_mutex;
    QWaitCondition m_returned;
    std::vector<Member*> m_idle;
    FairShareQueue m_queue;
    CallerTimeBudget* const m_budget;
    HeavyWorkSlots* const m_heavySlots;
    QThreadPool m_threads;
    std::unique_ptr<Timer> m_renewal;  // stopped first: it starts work on m_threads
};

}  // namespace zelmo::gateway
