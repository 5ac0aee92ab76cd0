/*
 * Fills the shared ActionDialog with an explanation and its button texts. The question itself
 * comes from the base class: BalanceDialog awaits ask() and opens the portal only if the answer is
 * true.
 */
#include "features/telnyx_settings/presentation/payment_history_dialog.h"

#include "shared/widgets/app_colors.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/typography.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace zelmo {

PaymentHistoryDialog::PaymentHistoryDialog(QWidget* parent)
    : ActionDialog(QStringLiteral("Payment history"), QStringLiteral("Stay here"), QStringLiteral("Open Telnyx"), parent) {
    setMinimumWidth(360);
    setMaximumWidth(460);
    auto* text = new PlainLabel(QStringLiteral("Telnyx does not provide portal payment transactions through its public API. "
                                               "Payment receipts remain in Mission Control. Opening Telnyx is optional and "
                                               "will only happen after you confirm below."),
                                this);
    // The sentence is long, and without wrapping it could not fit within the maximum width of 460.
    text->setWordWrap(true);
    Typography::setMuted(text);
    body()->addWidget(text);
    // The same icon as on the button in BalanceDialog that leads here.
    actionButton()->setIcon(MaterialIcons::icon(u"open_in_new", AppColors::onColor()));
}

}  // namespace zelmo
