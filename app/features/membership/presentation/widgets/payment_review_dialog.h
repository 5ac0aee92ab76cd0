#pragma once

#include "base/json.h"

#include <QCoroTask>
#include <QDialog>

#include <optional>

class QLabel;
class QPushButton;

namespace zelmo {

namespace state {
class ProviderContainer;
}

// Deciding on one submitted payment with everything it rests on in view: the member, the bill and
// what it asks, what was paid under which reference, and the picture of the payment. Approving waits
// for the picture; when the picture cannot be read, the payment can only be rejected.
class PaymentReviewDialog : public QDialog {
    Q_OBJECT
public:
    enum class Decision { approve, reject };

    PaymentReviewDialog(state::ProviderContainer& container, Json submission, QWidget* parent = nullptr);

    // Shows the dialog and loads the picture; the decision, or none for "Close" or any other way out.
    QCoro::Task<std::optional<Decision>> ask();

    QLabel* proofView() const { return m_proof; }
    QPushButton* closeButton() const { return m_close; }
    QPushButton* rejectButton() const { return m_reject; }
    QPushButton* approveButton() const { return m_approve; }

private:
    QCoro::Task<> loadProof();

    state::ProviderContainer& m_container;
    Json m_submission;
    QLabel* m_proof;
    QPushButton* m_close;
    QPushButton* m_reject;
    QPushButton* m_approve;
};

}  // namespace zelmo
