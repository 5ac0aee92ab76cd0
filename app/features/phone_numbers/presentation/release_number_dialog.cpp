/*
 * Builds the question shown before a number is released: a title with the formatted number, what
 * the release means, and what is kept. The class adds only this constructor; asking and the answer
 * come from ActionDialog.
 */
#include "features/phone_numbers/presentation/release_number_dialog.h"

#include "core/theme/style_role.h"
#include "core/utils/phone/phone.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/typography.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace zelmo {

ReleaseNumberDialog::ReleaseNumberDialog(const QString& phoneNumber, QWidget* parent)
    : ActionDialog(QStringLiteral("Release ") + Phone::format(phoneNumber) + QLatin1Char('?'), QStringLiteral("Cancel"),
                   QStringLiteral("Release permanently"), parent) {
    setMinimumWidth(380);
    setMaximumWidth(480);
    auto* text = new PlainLabel(QStringLiteral("Releasing returns the number to Telnyx immediately. This is permanent -- "
                                               "the number goes back to the public pool and cannot be reclaimed, even by "
                                               "buying it again."),
                                this);
    // The text is far wider than the 480 pixel limit on one line, so it has to wrap.
    text->setWordWrap(true);
    body()->addWidget(text);
    auto* kept = new PlainLabel(QStringLiteral("Calls and messages already recorded against it are kept."), this);
    kept->setWordWrap(true);
    kept->setFont(Typography::caption());
    Typography::setMuted(kept);
    body()->addWidget(kept);
    // Marks the confirming button as the destructive choice, since the step cannot be undone.
    StyleRoles::apply(actionButton(), StyleRole::Danger);
}

}  // namespace zelmo
