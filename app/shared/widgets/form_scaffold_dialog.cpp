#include "shared/widgets/form_scaffold_dialog.h"

#include "core/notifications/app_toast.h"
#include "shared/widgets/busy_button.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/typography.h"

#include <QCoroSignal>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmo {

FormScaffoldDialog::FormScaffoldDialog(const QString& title, const QString& saveLabel, QWidget* parent, Clock* clock)
    : QDialog(parent),
      m_body(new QVBoxLayout),
      m_cancel(new QPushButton(QStringLiteral("Cancel"), this)),
      m_save(new BusyButton(saveLabel, palette().color(QPalette::HighlightedText), this, clock)) {
    setWindowTitle(title);
    setModal(true);
    setMinimumWidth(420);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(14);
    auto* heading = new PlainLabel(title, this);
    heading->setFont(Typography::title());
    column->addWidget(heading);
    m_body->setSpacing(12);
    column->addLayout(m_body);
    column->addSpacing(4);

    m_cancel->setProperty("role", QStringLiteral("outlined"));
    m_cancel->setAutoDefault(false);
    m_save->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_save);
    column->addLayout(buttons);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
}

void FormScaffoldDialog::addField(TextField* field) {
    m_body->addWidget(field);
    m_checks.append([field] { return field->validate(); });
}

void FormScaffoldDialog::addCheck(std::function<bool()> check) { m_checks.append(std::move(check)); }

bool FormScaffoldDialog::validate() {
    // Every check runs, so that every failing field shows its message at once.
    bool valid = true;
    for (const auto& check : std::as_const(m_checks)) {
        valid = check() && valid;
    }
    return valid;
}

bool FormScaffoldDialog::isSaving() const { return m_save->isBusy(); }

void FormScaffoldDialog::setSaving(bool saving) {
    m_save->setBusy(saving);
    m_cancel->setEnabled(!saving);
}

void FormScaffoldDialog::reject() {
    // A save under way finishes first; its result decides how the dialog closes.
    if (!isSaving()) {
        QDialog::reject();
    }
}

QCoro::Task<> FormScaffoldDialog::save() {
    if (isSaving() || !validate()) {
        co_return;
    }
    QPointer<FormScaffoldDialog> self(this);
    setSaving(true);
    std::exception_ptr failure;
    try {
        if (m_submit) {
            co_await m_submit();
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) {
        co_return;
    }
    setSaving(false);
    if (failure) {
        AppToast::error(this, failure);
        co_return;
    }
    accept();
}

QCoro::Task<bool> FormScaffoldDialog::ask() {
    open();
    const int result = co_await qCoro(this, &QDialog::finished);
    co_return result == QDialog::Accepted;
}

}  // namespace zelmo
