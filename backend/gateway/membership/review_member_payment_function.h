#pragma once

#include "db/pg_connection.h"
#include "functions/edge_function.h"

namespace zelmo::gateway {

// "approve-member-payment" and "reject-member-payment": a super admin settles a payment awaiting
// review. Approving marks the submission and its bill paid; rejecting marks both rejected, which lets
// the member pay the bill again.
class ReviewMemberPaymentFunction final : public EdgeFunction {
public:
    ReviewMemberPaymentFunction(PgConnection& db, bool approve) : m_db(db), m_approve(approve) {}

    QString name() const override {
        return m_approve ? QStringLiteral("approve-member-payment") : QStringLiteral("reject-member-payment");
    }
    bool requiresUser() const override { return true; }
    QCoro::Task<HttpReply> invoke(FunctionCall call) override;

private:
    PgConnection& m_db;
    bool m_approve;
};

}  // namespace zelmo::gateway
