#pragma once

#include "db/pg_connection.h"
#include "functions/edge_function.h"

namespace zelmo::gateway {

// "submit-member-payment": a member records the payment of one of their own payable bills, with the
// GCash reference and the proof already uploaded under "<own id>/<bill id>/".
class SubmitMemberPaymentFunction final : public EdgeFunction {
public:
    explicit SubmitMemberPaymentFunction(PgConnection& db) : m_db(db) {}

    QString name() const override { return QStringLiteral("submit-member-payment"); }
    bool requiresUser() const override { return true; }
    QCoro::Task<HttpReply> invoke(FunctionCall call) override;

private:
    PgConnection& m_db;
};

}  // namespace zelmo::gateway
