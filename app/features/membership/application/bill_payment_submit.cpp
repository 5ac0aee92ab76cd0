/*
 * Sends a bill payment through the membership repository and afterwards invalidates the member's
 * bills and payments, so that both are read again.
 */
#include "features/membership/application/bill_payment_submit.h"

#include "features/membership/application/membership_providers.h"
#include "features/membership/application/membership_write.h"

#include "state/provider_container.h"

#include <memory>

namespace zelmo {

BillPaymentSubmit::BillPaymentSubmit(state::ProviderContainer& container, ActionReporter reporter, Payment payment)
    : SessionJobOf(container, std::move(reporter), QStringLiteral("Submitting the payment")), m_payment(std::move(payment)) {}

QCoro::Task<> BillPaymentSubmit::run() {
    // The shared pointer in the coroutine's frame keeps the repository alive during the wait.
    const std::shared_ptr<MembershipRepository> repository = container().read(membershipRepositoryProvider);
    co_await step(MembershipWrite::keepingText(repository->submitPayment(
        m_payment.amount, m_payment.billId, m_payment.proofExtension, m_payment.proofBytes, m_payment.referenceNumber)));
    // Reached only when the submission succeeded; an exception from the step skips both
    // invalidations.
    container().invalidate(memberBillsProvider);
    container().invalidate(memberPaymentsProvider);
}

}  // namespace zelmo
