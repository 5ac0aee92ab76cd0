/*
 * Fills an ActionDialog with the reason for the blocked call and a muted line on the softphone's
 * status, while the title and button texts go to the base class.
 */
#include "shared/widgets/call_blocked_dialog.h"

#include "shared/widgets/plain_label.h"
#include "shared/widgets/typography.h"

#include <QVBoxLayout>

namespace zelmo {

CallBlockedDialog::CallBlockedDialog(const QString& reason, const QString& statusLabel, const QString& actionLabel,
                                     QWidget* parent)
    : ActionDialog(QStringLiteral("Cannot place the call"), QStringLiteral("Close"), actionLabel, parent) {
    setMinimumWidth(380);
    setMaximumWidth(480);
    auto* reasonLabel = new PlainLabel(reason, this);
    // With the width capped at 480, a long reason needs to wrap and grow downwards.
    reasonLabel->setWordWrap(true);
    body()->addWidget(reasonLabel);
    auto* status = new PlainLabel(QStringLiteral("Softphone status: ") + statusLabel, this);
    status->setFont(Typography::caption());
    Typography::setMuted(status);
    body()->addWidget(status);
}

}  // namespace zelmo
