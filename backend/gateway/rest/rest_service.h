#pragma once

#include "db/identity.h"
#include "db/transaction.h"
#include "http/http_service.h"
#include "http/request_authenticator.h"
#include "rest/answer_bounds.h"
#include "rest/prefer_header.h"
#include "rest/query_model.h"
#include "rest/schema_catalog.h"

namespace zelmo::gateway {

// /rest/v1: tables, views and rpc over the exposed schema. Each request is one transaction under the
// caller's role and claims.
class RestService final : public HttpService {
public:
    RestService(PgConnection& connection, const SchemaCatalog& catalog, const RequestAuthenticator& authenticator,
                const AnswerBounds& bounds)
        : m_connection(connection), m_catalog(catalog), m_authenticator(authenticator), m_bounds(bounds) {}

    HttpReply handle(const HttpRequest& request) override;
    // The reply to a caller whose token did not verify.
    static HttpReply refusal(const RequestAuthenticator::Outcome& auth);
    // Answers a request whose caller is known. Touches only this service's connection and the
    // catalog, so services over different connections may answer on different threads at once.
    HttpReply answer(const HttpRequest& request, const Identity& identity);
    // Whether the request only reads a table or view (not rpc): such a request may be answered on
    // any connection.
    static bool readsOnly(const HttpRequest& request);

private:
    struct Outcome {
        long long count = 0;
        QByteArray array;
        QByteArray first;
        bool inserted = false;
    };

    HttpReply route(const HttpRequest& request, const Identity& identity);
    HttpReply read(const HttpRequest& request, const Identity& identity, const TableInfo& table, const RestQuery& query);
    HttpReply write(const HttpRequest& request, const Identity& identity, const TableInfo& table, const RestQuery& query);
    HttpReply rpc(const HttpRequest& request, const Identity& identity, const QString& name, const RestQuery& query);
    Outcome run(Transaction& tx, const QString& sql, const SqlParams& params) const;
    static bool wantsObject(const HttpRequest& request);
    static void requireOne(const Outcome& outcome);

    PgConnection& m_connection;
    const SchemaCatalog& m_catalog;
    const RequestAuthenticator& m_authenticator;
    const AnswerBounds m_bounds;
};

}  // namespace zelmo::gateway
