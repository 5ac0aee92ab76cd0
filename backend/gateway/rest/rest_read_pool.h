#pragma once

#include "db/pg_connection.h"
#include "http/async_http_service.h"
#include "http/request_authenticator.h"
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
// handle() may be called from any thread that serves HTTP: the caller is authenticated there; a
// reader thread sees only the request, the verified identity, its own connection and the catalog,
// which is not changed after loading.
class RestReadPool final : public AsyncHttpService {
public:
    // Opens `connections` connections at once (none: every request goes to `writes`).
    RestReadPool(AsyncHttpService& writes, const QByteArray& conninfo, const SchemaCatalog& catalog,
                 const RequestAuthenticator& authenticator, int maxRows, int connections);
    ~RestReadPool() override;
    RestReadPool(const RestReadPool&) = delete;
    RestReadPool& operator=(const RestReadPool&) = delete;

    QCoro::Task<HttpReply> handle(HttpRequest request) override;

private:
    struct Reader {
        Reader(const QByteArray& conninfo, const SchemaCatalog& catalog, const RequestAuthenticator& authenticator,
               int maxRows)
            : connection(conninfo), service(connection, catalog, authenticator, maxRows) {}
        PgConnection connection;
        RestService service;
    };

    HttpReply answerOnReader(const HttpRequest& request, const Identity& identity);

    AsyncHttpService& m_writes;
    const RequestAuthenticator& m_authenticator;
    std::vector<std::unique_ptr<Reader>> m_readers;
    QMutex m_mutex;
    QWaitCondition m_returned;
    std::vector<Reader*> m_idle;
    QThreadPool m_threads;
};

}  // namespace zelmo::gateway
