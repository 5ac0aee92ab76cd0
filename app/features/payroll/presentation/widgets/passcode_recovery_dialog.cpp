/*
 * Runs a two-stage form in one dialog, with m_codeSent as the stage and showStage() drawing
 * everything from it. The main button starts proceed(), which locks the inputs, awaits the job
 * that request() picks for the stage, and unlocks them again. The outcome then shows an error,
 * moves to the second stage or closes the dialog. The flag only goes from false to true, so an
 * open dialog never returns to the email stage.
 */
#include "features/payroll/presentation/widgets/passcode_recovery_dialog.h"

#include "core/errors/app_failure.h"
#include "core/notifications/app_toast.h"
#include "core/theme/style_role.h"
#include "core/utils/async/while_alive.h"
#include "core/utils/text/field_limits.h"
#include "features/payroll/application/passcode_jobs.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/typography.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmo {

PasscodeRecoveryDialog::PasscodeRecoveryDialog(state::ProviderContainer& container, QWidget* parent)
    : QDialog(parent),
      m_container(container),
      m_explanation(new PlainLabel({}, this)),
      m_email(new TextField({.label = QStringLiteral("Recovery email"), .hint = QString(), .leadingIcon = QIcon(), .hidden = false, .check = {}},
                            this)),
      m_code(new TextField({.label = QStringLiteral("Recovery code"), .hint = QString(), .leadingIcon = QIcon(), .hidden = false, .check = {}},
                           this)),
      m_passcode(new TextField({.label = QStringLiteral("New passcode"), .hint = QString(), .leadingIcon = QIcon(), .hidden = true, .check = {}},
                               this)),
      m_error(new PlainLabel({}, this)),
      m_cancel(new QPushButton(QStringLiteral("Cancel"), this)),
      m_proceed(new QPushButton(this)) {
    setWindowTitle(QStringLiteral("Recover payroll access"));
    setFixedWidth(380);
    auto* title = new PlainLabel(QStringLiteral("Recover payroll access"), this);
    title->setFont(Typography::title());
    m_explanation->setWordWrap(true);
    Typography::setMuted(m_explanation);
    m_email->setMaxLength(FieldLimits::email);
    m_email->input()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    m_code->input()->setInputMethodHints(Qt::ImhDigitsOnly);
    m_error->setWordWrap(true);
    Typography::setTextColor(m_error, AppColors::danger());
    StyleRoles::apply(m_cancel, StyleRole::Outlined);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_proceed);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 20);
    column->setSpacing(12);
    column->addWidget(title);
    column->addWidget(m_explanation);
    column->addWidget(m_email);
    column->addWidget(m_code);
    column->addWidget(m_passcode);
    column->addWidget(m_error);
    column->addLayout(buttons);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle.
    connect(m_proceed, &QPushButton::clicked, this, [this] { proceed(); });
    showStage();
}

// Reads m_codeSent and the error text, so callers must change those first and call this
// afterwards.
void PasscodeRecoveryDialog::showStage() {
    m_explanation->setText(m_codeSent ? QStringLiteral("Enter the code, then choose a new passcode. The code expires in 10 minutes.")
                                      : QStringLiteral("Enter your recovery email. If it matches the one on file, a one-time code "
                                                       "will be sent to it."));
    m_email->setVisible(!m_codeSent);
    m_code->setVisible(m_codeSent);
    m_passcode->setVisible(m_codeSent);
    m_proceed->setText(m_codeSent ? QStringLiteral("Set new passcode") : QStringLiteral("Send code"));
    // An empty error label is hidden so that it takes neither a row nor spacing in the column.
    m_error->setVisible(!m_error->text().isEmpty());
    adjustSize();  // the two forms differ in height
}

QCoro::Task<> PasscodeRecoveryDialog::proceed() {
    // The button's enabled state doubles as the busy flag. setBusy(true) clears it before the
    // first suspension, so a second call during a running job returns here and starts no other
    // job.
    if (!m_proceed->isEnabled()) {
        co_return;
    }
    setBusy(true);
    m_error->clear();
    showStage();
    // Remembers which stage was submitted, for the choice made after the await.
    const bool sending = !m_codeSent;
    std::optional<QString> failure;
    try {
        co_await whileAlive(this, request());
    } catch (const OwnerGone&) {
        // The dialog is gone at this point, so the exception must leave before setBusy() or any
        // other member is touched.
        throw;
    } catch (...) {
        // Turned into text inside the handler, because std::current_exception() is empty once the
        // handler has ended.
        failure = AppFailure::from(std::current_exception()).message();
    }
    setBusy(false);
    if (failure) {
        m_error->setText(*failure);
    } else if (sending) {
        m_codeSent = true;
    } else {
        // Shown on the parent, since the dialog itself closes on the next line.
        AppToast::success(parentWidget(), QStringLiteral("Passcode reset. Enter your new passcode."));
        accept();
        co_return;
    }
    showStage();
}

// Not a coroutine itself: it reads the fields when called and passes on the job's task. The code
// and the email lose surrounding spaces, while the passcode goes exactly as typed, spaces
// included.
QCoro::Task<> PasscodeRecoveryDialog::request() {
    if (m_codeSent) {
        return startSessionJob<PasscodeReset>(m_container, ActionReporter(this), m_code->text().trimmed(), m_passcode->text())->result();
    }
    return startSessionJob<PasscodeRecoveryRequest>(m_container, ActionReporter(this), m_email->text().trimmed())->result();
}

// Switches the fields of both stages, hidden ones too, so it needs no stage test. Cancel is locked
// as well, so that button cannot close the dialog during a job.
void PasscodeRecoveryDialog::setBusy(bool busy) {
    for (TextField* field : {m_email, m_code, m_passcode}) {
        field->input()->setEnabled(!busy);
    }
    m_cancel->setEnabled(!busy);
    m_proceed->setEnabled(!busy);
}

}  // namespace zelmo
