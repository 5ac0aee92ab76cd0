#include "shared/widgets/shell/confirm_dialog.h"

#include "core/theme/style_role.h"
#include "core/utils/async/dialog_answer.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/typography.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmo {
namespace {

constexpr int kMessageLines = 8;

}  // namespace

ConfirmDialog::ConfirmDialog(const QString& title, const QString& message, const QString& confirmLabel, QWidget* parent)
    : ActionDialog(title, QStringLiteral("Cancel"), confirmLabel, parent) {
    setMinimumWidth(360);
    setMaximumWidth(460);
    // The message may carry a name of any length: it wraps, breaking a word too long for a line, and
    // stops at a few lines, whole in its tool tip, so the buttons always stay in the window.
    auto* text = new ElidedLabel(message, kMessageLines, this);
    text->breakLongWords();
    Typography::setMuted(text);
    body()->addWidget(text);
    StyleRoles::apply(actionButton(), StyleRole::Danger);
}

QCoro::Task<bool> ConfirmDialog::confirm(QString title, QString message, QString confirmLabel, QWidget* parent) {
    // Not deleted on close: the answer arrives queued, after the dialog has closed.
    QPointer<ConfirmDialog> dialog = new ConfirmDialog(title, message, confirmLabel, parent);
    QCoro::Task<bool> asking = deletedAfter(dialog, dialog->ask());
    const bool confirmed = co_await std::move(asking);
    co_return confirmed;
}

}  // namespace zelmo
