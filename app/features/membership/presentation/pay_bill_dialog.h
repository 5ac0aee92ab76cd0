#pragma once

#include "core/utils/files/picked_file.h"
#include "shared/widgets/form_scaffold_dialog.h"

#include "base/json.h"
#include "state/async_value.h"
#include "state/provider_container.h"

#include <optional>

class QLabel;
class QPushButton;

namespace zelmo {

class TextField;

// Paying one bill: the GCash account to pay to, then the GCash reference number and a picture of the
// payment, sent for review. Sent only with both; the proof is a picture (by its content, as the server
// checks it) of at most 10 MB.
class PayBillDialog : public FormScaffoldDialog {
    Q_OBJECT
public:
    static constexpr qint64 kMaxProofBytes = 10 * 1024 * 1024;

    PayBillDialog(state::ProviderContainer& container, Json bill, QWidget* parent = nullptr);

    TextField* referenceField() const { return m_reference; }
    QPushButton* proofButton() const { return m_proofButton; }
    QLabel* proofError() const { return m_proofError; }
    QWidget* accountDetails() const { return m_account; }
    const std::optional<PickedFile>& proof() const { return m_proof; }

    // Asks the platform's picker for one image; a new pick replaces the earlier one, cancelling keeps it.
    void chooseProof();

private:
    QCoro::Task<> submit();
    void showProofError(const QString& text);
    void showAccount(const state::AsyncValue<Json>& settings);

    state::ProviderContainer& m_container;
    Json m_bill;
    TextField* m_reference;
    QPushButton* m_proofButton;
    QLabel* m_proofError;
    QWidget* m_account;
    std::optional<PickedFile> m_proof;
    state::ProviderSubscription m_settings;
};

}  // namespace zelmo
