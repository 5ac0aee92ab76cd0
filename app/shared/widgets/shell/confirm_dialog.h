#pragma once

#include "shared/widgets/action_dialog.h"

namespace zelmo {

// Asks before a step that ends something (signing out, closing the application): a title, what will
// happen, "Cancel" and a red confirming button.
class ConfirmDialog : public ActionDialog {
    Q_OBJECT
public:
    ConfirmDialog(const QString& title, const QString& message, const QString& confirmLabel, QWidget* parent = nullptr);

    // Shows a dialog over `parent`, answers whether the step was confirmed and disposes of it.
    static QCoro::Task<bool> confirm(QString title, QString message, QString confirmLabel, QWidget* parent);
};

}  // namespace zelmo
