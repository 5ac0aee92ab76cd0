#pragma once

#include "db/identity.h"
#include "db/pg_connection.h"
#include "http/http_request.h"

#include <QString>

namespace zelmo::gateway {

// The database side of member payments: the payment procedures, each run as the caller in its own
// short transaction, so that recording a payment or reviewing one (submission and bill together) is
// all or nothing. A refusal they raise is thrown as a FunctionFailure with its sentence.
class MembershipStore {
public:
    MembershipStore(PgConnection& connection, const Identity& caller, const HttpRequest& request)
        : m_connection(connection), m_caller(caller), m_request(request) {}

    // Records the caller's payment of their bill; `amount` is the number's text, compared exactly with
    // the bill's. The new submission's id.
    QString submitPayment(const QString& billId, const QString& amount, const QString& reference, const QString& proofPath);
    void reviewPayment(const QString& submissionId, bool approve, const std::optional<QString>& note);

private:
    QString run(const QString& sql, const SqlParams& params);

    PgConnection& m_connection;
    const Identity& m_caller;
    const HttpRequest& m_request;
};

}  // namespace zelmo::gateway
