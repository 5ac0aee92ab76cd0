/*
 * Asks for a mandatory reason and returns it through a coroutine. askFor creates the dialog, waits
 * for its answer and then reads the note; accept holds back a blank reason, so the base class gets
 * to accept only with text in the field. note is the one place that trims, so the check and the
 * result agree on what is blank.
 */
#include "shared/widgets/reason_dialog.h"

#include "core/utils/async/dialog_answer.h"
#include "core/utils/text/field_limits.h"
#include "shared/widgets/field_error.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/plain_text_limit.h"
#include "shared/widgets/typography.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace zelmo {

ReasonDialog::ReasonDialog(const QString& title, const QString& label, QWidget* parent)
    : ActionDialog(title, QStringLiteral("Cancel"), QStringLiteral("Confirm"), parent), m_field(new QPlainTextEdit(this)),
      m_error(new FieldError(this)) {
    setMinimumWidth(360);
    setMaximumWidth(460);
    auto* caption = new PlainLabel(label, this);
    caption->setFont(Typography::caption());
    Typography::setMuted(caption);
    caption->setBuddy(m_field);
    body()->addWidget(caption);
    m_field->setAccessibleName(label);
    // Tab moves to the next control instead of typing a tab into the reason.
    m_field->setTabChangesFocus(true);
    PlainTextLimit::apply(m_field, FieldLimits::reason);
    m_field->setFixedHeight(QFontMetrics(m_field->font()).lineSpacing() * kLines + 18);
    body()->addWidget(m_field);
    body()->addWidget(m_error);
    // The message goes once there is a reason; typing only spaces leaves it standing.
    connect(m_field, &QPlainTextEdit::textChanged, this, [this] {
        if (!note().isEmpty()) {
            m_error->setMessage(std::nullopt);
        }
    });
    setFocusProxy(m_field);
    m_field->setFocus();
}

QString ReasonDialog::note() const { return m_field->toPlainText().trimmed(); }

void ReasonDialog::accept() {
    if (note().isEmpty()) {
        m_error->setMessage(QStringLiteral("Reason is required"));
        bodyChanged();
        m_field->setFocus();
        return;
    }
    ActionDialog::accept();
}

QCoro::Task<std::optional<QString>> ReasonDialog::askFor(QString title, QString label, QWidget* parent) {
    // The dialog can be destroyed while the coroutine is suspended; the QPointer then turns null.
    QPointer<ReasonDialog> dialog = new ReasonDialog(title, label, parent);
    QCoro::Task<bool> asking = deletedAfter(dialog, dialog->ask());
    const bool confirmed = co_await std::move(asking);
    std::optional<QString> note;
    // A cancelled or destroyed dialog gives nullopt, which callers must tell apart from a reason.
    if (dialog && confirmed) {
        note = dialog->note();
    }
    co_return note;
}

}  // namespace zelmo
