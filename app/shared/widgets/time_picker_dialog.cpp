#include "shared/widgets/time_picker_dialog.h"

#include "core/utils/async/dialog_answer.h"
#include "shared/widgets/typography.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace zelmo {

TimePickerDialog::TimePickerDialog(const QString& helpText, const QTime& initial, QWidget* parent)
    : ActionDialog(helpText, QStringLiteral("Cancel"), QStringLiteral("OK"), parent), m_editor(new QTimeEdit(this)) {
    setMinimumWidth(300);
    m_editor->setDisplayFormat(QStringLiteral("h:mm AP"));
    m_editor->setTime(QTime(initial.hour(), initial.minute()));
    m_editor->setWrapping(true);
    m_editor->setAlignment(Qt::AlignCenter);
    m_editor->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_editor->setMinimumHeight(56);
    QFont large = Typography::figure();
    m_editor->setFont(large);
    m_editor->setStyleSheet(QStringLiteral("QTimeEdit { background: palette(base); border: 1px solid palette(mid); "
                                           "border-radius: 4px; padding: 4px 12px; }"
                                           "QTimeEdit:focus { border: 2px solid palette(highlight); padding: 3px 11px; }"));
    body()->addWidget(m_editor);
    m_editor->installEventFilter(this);
}

bool TimePickerDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_editor && event->type() == QEvent::KeyPress) {
        // The editor types into one part at a time; a key over a selection of several parts (the whole
        // time, as it is when the picker opens) would otherwise mangle them all. It starts over at the hour.
        const auto* key = static_cast<QKeyEvent*>(event);
        const QLineEdit* line = m_editor->findChild<QLineEdit*>();
        const QString typed = key->text();
        if (!line || typed.isEmpty() || !typed.at(0).isPrint()) {
            return ActionDialog::eventFilter(watched, event);
        }
        if (line->hasSelectedText() && line->selectedText() != m_editor->sectionText(m_editor->currentSection())) {
            m_editor->setSelectedSection(QDateTimeEdit::HourSection);
        }
        // A part that is full moves on to the next by itself, which it selects: the ":" or space a person
        // types after it is already done, and typed over the next part it would blank that part.
        const bool separator = !typed.at(0).isLetterOrNumber();
        if (separator && line->hasSelectedText() && line->selectedText() == m_editor->sectionText(m_editor->currentSection())) {
            return true;
        }
    }
    return ActionDialog::eventFilter(watched, event);
}

QTime TimePickerDialog::time() const {
    const QTime shown = m_editor->time();
    return {shown.hour(), shown.minute()};
}

QCoro::Task<std::optional<QTime>> TimePickerDialog::pick(QWidget* parent, QString helpText, QTime initial) {
    QPointer<TimePickerDialog> dialog = new TimePickerDialog(helpText, initial, parent);
    QCoro::Task<bool> asking = deletedAfter(dialog, dialog->ask());
    const bool picked = co_await std::move(asking);
    std::optional<QTime> time;
    if (dialog && picked) {
        time = dialog->time();
    }
    co_return time;
}

}  // namespace zelmo
