/*
 * Asks for the payroll passcode and opens the payroll page once the unlock controller accepts it.
 * submit() does this for both the button and the Return key; a failure goes into m_error, which
 * the field's check hands back when showError() validates. While an attempt runs, setBusy() holds
 * the controls. The recovery dialog is opened on its own, and this card doesn't wait for a result
 * from it.
 */
#include "features/payroll/presentation/widgets/enter_passcode_card.h"

#include "core/errors/app_failure.h"
#include "core/utils/async/while_alive.h"
#include "features/payroll/application/payroll_unlock_controller.h"
#include "features/payroll/presentation/widgets/gate_header.h"
#include "features/payroll/presentation/widgets/passcode_recovery_dialog.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/busy_button.h"
#include "shared/widgets/link_button.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/text_field.h"

#include "routing/router.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmo {

EnterPasscodeCard::EnterPasscodeCard(state::ProviderContainer& container, routing::Router& router, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_router(router),
      m_passcode(new TextField({.label = std::nullopt,
                                .hint = QStringLiteral("------"),
                                .leadingIcon = QIcon(),
                                .hidden = true,
                                .check = [this](const QString&) { return m_error; }},
                               this)),
      m_toggle(new QAction(this)),
      m_unlock(new BusyButton(QStringLiteral("Unlock"), AppColors::onColor(), this, container.read(uiClockProvider))),
      m_forgot(new LinkButton(QStringLiteral("Forgot passcode?"), this)),
      m_cancel(new LinkButton(QStringLiteral("Cancel"), this)) {
    auto* header = new GateHeader(MaterialIcons::icon(u"lock_outline", AppColors::brand()), QStringLiteral("Enter payroll passcode"),
                                  QStringLiteral("Payroll needs a second passcode every time it is opened."), this);
    QLineEdit* input = m_passcode->input();
    input->setMaxLength(12);
    input->setAlignment(Qt::AlignCenter);
    input->setInputMethodHints(Qt::ImhPreferNumbers | Qt::ImhSensitiveData | Qt::ImhNoPredictiveText);
    QFont wide = input->font();
    wide.setPointSizeF(wide.pointSizeF() * 1.4);
    wide.setLetterSpacing(QFont::AbsoluteSpacing, 6);
    input->setFont(wide);
    // The icon and tooltip name what a click will do, not the present state: a hidden passcode
    // offers "Show".
    const auto updateToggle = [this, input] {
        const bool hidden = input->echoMode() == QLineEdit::Password;
        m_toggle->setIcon(MaterialIcons::icon(hidden ? u"visibility" : u"visibility_off", AppColors::inactive()));
        m_toggle->setToolTip(hidden ? QStringLiteral("Show") : QStringLiteral("Hide"));
    };
    connect(m_toggle, &QAction::triggered, this, [input, updateToggle] {
        input->setEchoMode(input->echoMode() == QLineEdit::Password ? QLineEdit::Normal : QLineEdit::Password);
        updateToggle();
    });
    updateToggle();
    m_passcode->addTrailingAction(m_toggle);
    m_unlock->setButtonHeight(44);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    column->addWidget(header);
    column->addWidget(m_passcode);
    column->addWidget(m_unlock);
    column->addWidget(m_forgot, 0, Qt::AlignHCenter);
    column->addWidget(m_cancel, 0, Qt::AlignHCenter);

    connect(input, &QLineEdit::returnPressed, this, [this] { submit(); });
    connect(m_unlock, &QPushButton::clicked, this, [this] { submit(); });
    connect(m_forgot, &QPushButton::clicked, this, [this] { openRecovery(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_router.go(QStringLiteral("/")); });
    // Queued so that focus is asked for after the constructor returns and the card has had a
    // chance to be placed in its page; a direct call would come before that.
    QMetaObject::invokeMethod(input, qOverload<>(&QWidget::setFocus), Qt::QueuedConnection);
}

QCoro::Task<> EnterPasscodeCard::submit() {
    if (m_busy) {
        co_return;
    }
    // Set before the first wait, so a second Return or click finds m_busy and returns.
    setBusy(true);
    showError(std::nullopt);
    PayrollUnlockController& controller = m_container.notifier(payrollUnlockProvider);
    std::optional<QString> failure;
    try {
        QCoro::Task<> unlocking = controller.unlock(m_passcode->text());
        co_await whileAlive(this, std::move(unlocking));
    } catch (const OwnerGone&) {
        // The card is gone, so the code after the try must not run on it.
        throw;
    } catch (...) {
        failure = AppFailure::from(std::current_exception()).message();
    }
    // Has to come before the focus call below, because a disabled widget can't take focus.
    setBusy(false);
    if (failure) {
        showError(failure);
        // The field was disabled while the passcode was checked, which took its focus: the next try
        // is typed straight over the refused one.
        QLineEdit* input = m_passcode->input();
        input->setFocus(Qt::OtherFocusReason);
        input->selectAll();
        co_return;
    }
    // Navigation waits for the unlock to finish, because the payroll page is open only while
    // payroll is unlocked.
    m_router.go(QStringLiteral("/payroll"));
}

// open() returns at once, so the dialog must outlive this method: it lives on the heap and deletes
// itself when closed. With the card as its parent, it is also destroyed if the card goes first.
void EnterPasscodeCard::openRecovery() {
    auto* dialog = new PasscodeRecoveryDialog(m_container, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

void EnterPasscodeCard::setBusy(bool busy) {
    m_busy = busy;
    m_passcode->input()->setEnabled(!busy);
    m_unlock->setBusy(busy);
    m_forgot->setEnabled(!busy);
    m_cancel->setEnabled(!busy);
}

// The message has to be stored first, since validate() goes by the check, which returns m_error.
// Passing no message clears the error by the same path.
void EnterPasscodeCard::showError(std::optional<QString> message) {
    m_error = std::move(message);
    m_passcode->validate();
}

}  // namespace zelmo
