#pragma once

#include "shared/widgets/action_dialog.h"

namespace zelmo {

// Explains why a call cannot be placed now and offers the way forward (reconnect, retry, connect,
// open the dialer) next to "Close".
class CallBlockedDialog : public ActionDialog {
    Q_OBJECT
public:
    CallBlockedDialog(const QString& reason, const QString& statusLabel, const QString& actionLabel,
                      QWidget* parent = nullptr);
};

}  // namespace zelmo
