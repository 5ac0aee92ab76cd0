#pragma once

#include "shared/widgets/action_dialog.h"

namespace zelmo {

// Explains that payment receipts stay in the provider's portal, and opens it only when confirmed.
class PaymentHistoryDialog : public ActionDialog {
    Q_OBJECT
public:
    explicit PaymentHistoryDialog(QWidget* parent = nullptr);
};

}  // namespace zelmo
