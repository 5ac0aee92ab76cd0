#include "shared/widgets/shell/confirm_dialog.h"

#include "shared/widgets/plain_label.h"
#include "shared/widgets/typography.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace zelmo {

ConfirmDialog::ConfirmDialog(const QString& title, const QString& message, const QString& confirmLabel, QWidget* parent)
    : ActionDialog(title, QStringLiteral("Cancel"), confirmLabel, parent) {
    setMinimumWidth(360);
    setMaximumWidth(460);
    auto* text = new PlainLabel(message, this);
    text->setWordWrap(true);
    Typography::setMuted(text);
    body()->addWidget(text);
    actionButton()->setStyleSheet(QStringLiteral("QPushButton { background: #B91C1C; color: #ffffff; }"
                                                 "QPushButton:hover { background: #991B1B; }"));
}

}  // namespace zelmo
