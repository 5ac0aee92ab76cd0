#pragma once

#include "shared/widgets/action_dialog.h"

namespace zelmo {

// Asks before a number goes back to the provider for good.
class ReleaseNumberDialog : public ActionDialog {
    Q_OBJECT
public:
    explicit ReleaseNumberDialog(const QString& phoneNumber, QWidget* parent = nullptr);
};

}  // namespace zelmo
