#pragma once

#include "db/pg_connection.h"
#include "http/async_http_service.h"
#include "http/caller_time_budget.h"
#include "http/request_authenticator.h"
#include "rest/fair_share_queue.h"
#include "rest/read_pool_limits.h"
#include "rest/rest_service.h"
#include "rest/schema_catalog.h"

#include <QMutex>
#include <QThreadPool>
#include <QWaitCondition>

#include <memory>
#include <vector>

namespace zelmo::gateway {

// /rest/v1 with the reads of tables and views answered on a few threads, each with a connection of
// its own, so that reads overlap: a long read, or the pages of one read asked for at once, no longer
// wait for each other. Writes and rpc go to `writes` (the service on the main connection, through a
// ServiceRelay), in arrival order. A write answers only after its commit, so a read sent after that
// answer sees it on whichever connection it lands.
//
// Each user holds at most its share of the connections (FairShareQueue; callers without a user are
// told apart by role and address), and a signed-in user takes at most its due of their time
// (`budget`: a read over it waits before it joins the queue, holding nothing); what waits is bounded, and a read that waited past its deadline is answered
// 503, one whose client has gone is dropped, both without reaching the database.
//
// handle() may be called from any thread that serves HTTP: the caller is authenticated there; a
// reader thread sees only the request, the verified identity, its own connection and the catalog,
// which is not changed after loading.
class RestReadPool final : public AsyncHttpService {
public:
    // Opens `connections` connections at once (none: every request goes to `writes`).
    RestReadPool(AsyncHttpService& writes, const QByteArray& conninfo, const SchemaCatalog& catalog,
                 const RequestAuthenticator& authenticator, int maxRows, int connections, const ReadPoolLimits& limits,
                 CallerTimeBudget& budget);
    ~RestReadPool() override;
    RestReadPool(const RestReadPool&) = delete;
    RestReadPool& operator=(const RestReadPool&) = delete;

    QCoro::Task<HttpReply> handle(HttpRequest request) override;

private:
    struct Reader {
        Reader(const QByteArray& conninfo, std::chrono::milliseconds statementTimeout, const SchemaCatalog& catalog,
               const RequestAuthenticator& authenticator, int maxRows)
            : connection(conninfo, statementTimeout), service(connection, catalog, authenticator, maxRows) {}
        PgConnection connection;
        RestService service;
    };

    HttpReply answerOnReader(const HttpRequest& request, const Identity& identity);

    AsyncHttpService& m_writes;
    const RequestAuthenticator& m_authenticator;
    const ReadPoolLimits m_limits;
    std::vector<std::unique_ptr<Reader>> m_readers;
    QMutex m_mutex;
    QWaitCondition m_returned;
    std::vector<Reader*> m_idle;
    FairShareQueue m_queue;
    CallerTimeBudget& m_budget;
    QThreadPool m_threads;
};

}  // namespace zelmo::gateway
