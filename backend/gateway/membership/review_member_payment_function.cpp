/*
 * Settles a payment one way or the other, as fixed by m_approve at construction. Body errors and
 * refusals leave as exceptions, so the success reply follows only a completed review.
 */
#include "membership/review_member_payment_function.h"

#include "membership/membership_body.h"
#include "membership/membership_store.h"

namespace zelmo::gateway {

QCoro::Task<HttpReply> ReviewMemberPaymentFunction::invoke(FunctionCall call) {
    const MembershipBody body(call.body);
    const QString submissionId = body.id("submission_id");
    const std::optional<QString> note = body.optionalText("note");
    MembershipStore store(m_db, call.identity, call.request);
    store.reviewPayment(submissionId, m_approve, note);
    co_return HttpReply::json(200, Json{{"success", true}});
}

}  // namespace zelmo::gateway
