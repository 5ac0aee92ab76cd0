/*
 * Checks the four body fields in turn, records the payment as the caller and replies with the new
 * submission's id. The first bad field throws before the database is touched.
 */
#include "membership/submit_member_payment_function.h"

#include "membership/membership_body.h"
#include "membership/membership_store.h"

namespace zelmo::gateway {

QCoro::Task<HttpReply> SubmitMemberPaymentFunction::invoke(FunctionCall call) {
    const MembershipBody body(call.body);
    const QString billId = body.id("bill_id");
    const QString amount = body.amount("amount");
    // Only the ends are trimmed; a blank reference goes on as empty text.
    const QString reference = body.text("reference_number").trimmed();
    const QString proofPath = body.text("proof_path");
    MembershipStore store(m_db, call.identity, call.request);
    const QString submissionId = store.submitPayment(billId, amount, reference, proofPath);
    co_return HttpReply::json(200, Json{{"submission_id", submissionId.toStdString()}});
}

}  // namespace zelmo::gateway
