#pragma once

#include "db/pg_connection.h"
#include "http/async_http_service.h"
#include "http/caller_time_budget.h"
#include "http/fair_share_queue.h"
#include "http/request_authenticator.h"
#include "rest/rest_pool_limits.h"
#include "rest/rest_service.h"
#include "rest/schema_catalog.h"

#include <QMutex>
#include <QThreadPool>
#include <QWaitCondition>

#include <memory>
#include <vector>

namespace zelmo::gateway {

// /rest/v1 requests answered on a few threads, each with a connection of its own, so that they
// overlap: a long statement, or the pages of one read asked for at once, no longer wait for each
// other. The gateway keeps one pool for reads of tables and views and one for writes and rpc
// (RestRouter). A write answers only after its commit, so a read sent after that answer sees it on
// whichever connection it lands.
//
// Each user holds at most its share of the connections (FairShareQueue; callers without a user are
// told apart by role and address, and take turns apart from users), and every caller but the service
// key's holder takes at most its due of their time (`budget`, by user, else by address: a request over
// it waits before it joins the queue, holding nothing); what waits is bounded, and a request that
// waited past its deadline is answered 503, one whose client has gone is dropped, both without
// reaching the database.
//
// handle() may be called from any thread that serves HTTP: the caller is authenticated there; a pool
// thread sees only the request, the verified identity, its own connection and the catalog, which is
// not changed after loading.
class RestPool final : public AsyncHttpService {
public:
    // Opens `connections` (at least one) connections at once.
    RestPool(const QByteArray& conninfo, const SchemaCatalog& catalog, const RequestAuthenticator& authenticator, int maxRows,
             int connections, const RestPoolLimits& limits, CallerTimeBudget& budget);
    ~RestPool() override;
    RestPool(const RestPool&) = delete;
    RestPool& operator=(const RestPool&) = delete;

    QCoro::Task<HttpReply> handle(HttpRequest request) override;

private:
    struct Member {
        Member(const QByteArray& conninfo, std::chrono::milliseconds statementTimeout, const SchemaCatalog& catalog,
               const RequestAuthenticator& authenticator, int maxRows)
            : connection(conninfo, statementTimeout), service(connection, catalog, authenticator, maxRows) {}
        PgConnection connection;
        RestService service;
    };

    HttpReply answerOnMember(const HttpRequest& request, const Identity& identity);

    const RequestAuthenticator& m_authenticator;
    const RestPoolLimits m_limits;
    std::vector<std::unique_ptr<Member>> m_members;
    QMutex m_mutex;
    QWaitCondition m_returned;
    std::vector<Member*> m_idle;
    FairShareQueue m_queue;
    CallerTimeBudget& m_budget;
    QThreadPool m_threads;
};

}  // namespace zelmo::gateway
