#pragma once

#include "shared/widgets/action_dialog.h"

namespace zelmo {

// Asks before a step that ends something (signing out, closing the application): a title, what will
// happen, "Cancel" and a red confirming button.
class ConfirmDialog : public ActionDialog {
    Q_OBJECT
public:
    ConfirmDialog(const QString& title, const QString& message, const QString& confirmLabel, QWidget* parent = nullptr);
};

}  // namespace zelmo
