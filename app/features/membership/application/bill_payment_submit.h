#pragma once

#include "core/utils/money/money.h"
#include "features/auth/application/session_job.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

namespace zelmo {

// A member's payment of a bill sent with its proof, as a job of the session: the upload and the
// submission, then the bills and payments read again, also when the dialog and its page are gone by then.
class BillPaymentSubmit final : public SessionJobOf<void> {
public:
    struct Payment {
        Money amount;
        QString billId;
        QString proofExtension;
        QByteArray proofBytes;
        QString referenceNumber;
    };

    BillPaymentSubmit(state::ProviderContainer& container, ActionReporter reporter, Payment payment);

private:
    QCoro::Task<> run() override;

    Payment m_payment;
};

}  // namespace zelmo
