/*
 * Builds the note box inside an ActionDialog and wraps one showing of it in a coroutine that ends
 * with the text or with none.
 */
#include "features/contacts/presentation/contact_note_dialog.h"
#include "core/utils/async/dialog_answer.h"
#include "core/utils/text/field_limits.h"
#include "shared/widgets/plain_text_limit.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace zelmo {
namespace {

constexpr int kVisibleLines = 4;

}  // namespace

ContactNoteDialog::ContactNoteDialog(const QString& displayName, QWidget* parent)
    : ActionDialog(QStringLiteral("Note on ") + displayName, QStringLiteral("Cancel"), QStringLiteral("Save note"), parent),
      m_box(new QPlainTextEdit(this)) {
    m_box->setPlaceholderText(QStringLiteral("What happened?"));
    m_box->setFixedWidth(kBoxWidth);
    const QFontMetrics metrics(m_box->font());
    const QMargins margins = m_box->contentsMargins();
    // Four lines of text, the document's margin above and below them, the widget's own margins and
    // 8 spare pixels.
    m_box->setFixedHeight(metrics.lineSpacing() * kVisibleLines + int(2 * m_box->document()->documentMargin()) +
                          margins.top() + margins.bottom() + 8);
    // Tab moves on to the next control instead of being typed into the note.
    m_box->setTabChangesFocus(true);
    PlainTextLimit::apply(m_box, FieldLimits::contactNote);
    body()->addWidget(m_box);
    m_box->setFocus();
}

QCoro::Task<std::optional<QString>> ContactNoteDialog::askForNote(QString displayName, QWidget* parent) {
    QPointer<ContactNoteDialog> dialog = new ContactNoteDialog(displayName, parent);
    QCoro::Task<bool> asking = deletedAfter(dialog, dialog->ask());
    const bool saved = co_await std::move(asking);
    // The dialog can be destroyed while the answer is awaited, for instance with its parent; the
    // QPointer then reads null and the result is none.
    if (!dialog) {
        co_return std::nullopt;
    }
    // Saving an empty box gives an empty string, not none.
    const std::optional<QString> text = saved ? std::optional(dialog->m_box->toPlainText()) : std::nullopt;
    co_return text;
}

}  // namespace zelmo
