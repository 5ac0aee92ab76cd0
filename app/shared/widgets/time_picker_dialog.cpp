#include "shared/widgets/time_picker_dialog.h"

#include "core/utils/async/dialog_answer.h"
#include "shared/widgets/typography.h"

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
