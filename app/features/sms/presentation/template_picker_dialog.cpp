/*
 * Lists templates in a modal dialog and hands back the one clicked. pick() opens the dialog and
 * waits for its end; a click goes through choose(), which records the index and accepts, and
 * pick() then turns the index into a template.
 */
#include "features/sms/presentation/template_picker_dialog.h"

#include "core/utils/async/dialog_answer.h"
#include "core/utils/async/dialog_end.h"
#include "features/sms/presentation/template_picker_option.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/typography.h"

#include <QPointer>
#include <QVBoxLayout>

namespace zelmo {

// The parameter is moved from in the initialiser list, so the loop must read m_templates.
TemplatePickerDialog::TemplatePickerDialog(std::vector<SmsTemplate> templates, QWidget* parent)
    : QDialog(parent), m_templates(std::move(templates)) {
    setWindowTitle(QStringLiteral("Insert a template"));
    setModal(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(8, 18, 8, 12);
    column->setSpacing(0);
    auto* heading = new PlainLabel(QStringLiteral("Insert a template"));
    heading->setFont(Typography::title());
    heading->setContentsMargins(16, 0, 16, 10);
    // The previews take whatever width they are given, so the heading sets the dialog's width.
    heading->setMinimumWidth(kListWidth);
    column->addWidget(heading);
    for (int n = 0; n < int(m_templates.size()); ++n) {
        auto* option = new TemplatePickerOption(m_templates[size_t(n)].name, m_templates[size_t(n)].body);
        // The index is captured by value, since n changes with each turn of the loop.
        connect(option, &QAbstractButton::clicked, this, [this, n] { choose(n); });
        column->addWidget(option);
        m_options.append(option);
    }
}

// The index is stored before accept(), because pick() reads it once the dialog has ended.
void TemplatePickerDialog::choose(int index) {
    m_chosen = index;
    accept();
}

QCoro::Task<std::optional<SmsTemplate>> TemplatePickerDialog::pick(QWidget* parent,
                                                                   std::vector<SmsTemplate> templates) {
    // Not deleted on close: the answer arrives queued, after the dialog has closed.
    QPointer<TemplatePickerDialog> dialog = new TemplatePickerDialog(std::move(templates), parent);
    dialog->open();
    auto finishing = deletedAfter(dialog, dialogEnd(dialog.data()));
    const int result = co_await std::move(finishing);
    std::optional<SmsTemplate> chosen;
    // The pointer is null if the dialog was destroyed during the wait, for instance with its
    // parent. That case and a dismissal both give an empty result.
    if (dialog && result == QDialog::Accepted && dialog->m_chosen) {
        chosen = dialog->m_templates.at(size_t(*dialog->m_chosen));
    }
    co_return chosen;
}

}  // namespace zelmo
