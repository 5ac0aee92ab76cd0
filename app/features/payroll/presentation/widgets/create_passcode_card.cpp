/*
 * Takes a new passcode through three pages of one card, with m_step and the visible page set
 * together by goTo(). The first page is checked locally by continueFromPasscode(); the other two
 * start session jobs through _run(), which blocks a second action, shows failures and can move on
 * after success. The passcode stays in its field from the first page until verifyAndSave() sends
 * it with the code, so going back to change the address doesn't lose it. The last step ends
 * without moving to another page.
 */
#include "features/payroll/presentation/widgets/create_passcode_card.h"

#include "core/errors/app_failure.h"
#include "core/notifications/action_reporter.h"
#include "core/notifications/app_toast.h"
#include "core/utils/async/while_alive.h"
#include "core/utils/text/field_limits.h"
#include "features/auth/application/session_controller.h"
#include "features/payroll/application/passcode_jobs.h"
#include "features/payroll/presentation/widgets/gate_header.h"
#include "passcode/passcode_rules.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/busy_button.h"
#include "shared/widgets/info_note.h"
#include "shared/widgets/link_button.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/typography.h"

#include "routing/router.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zelmo {
namespace {

// The hints ask on-screen keyboards not to predict or capitalise the text; a hidden field is also
// marked as sensitive.
TextField* field(const QString& label, bool hidden, QWidget* parent) {
    auto* text = new TextField({.label = label, .hint = QString(), .leadingIcon = QIcon(), .hidden = hidden, .check = {}}, parent);
    text->input()->setInputMethodHints(Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase | (hidden ? Qt::ImhSensitiveData : Qt::ImhNone));
    return text;
}

QVBoxLayout* columnOf(QWidget* page) {
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    return column;
}

// Steps count from 0 inside the card and from 1 on screen: step 0 reads "Step 1 of 3".
QString stepText(int step) {
    return QStringLiteral("Step %1 of 3").arg(step + 1);
}

}  // namespace

CreatePasscodeCard::CreatePasscodeCard(state::ProviderContainer& container, routing::Router& router, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_header(new GateHeader(MaterialIcons::icon(u"lock_reset", AppColors::brand()), QStringLiteral("Create payroll passcode"),
                              stepText(0), this)),
      m_steps(new QWidget(this)),
      m_passcode(field(QStringLiteral("Passcode"), true, this)),
      m_confirmation(field(QStringLiteral("Confirm passcode"), true, this)),
      m_email(field(QStringLiteral("Recovery email"), false, this)),
      m_code(field(QString(), false, this)),
      m_error(new PlainLabel({}, this)),
      m_cancel(new LinkButton(QStringLiteral("Cancel"), this)) {
    const std::optional<Profile> profile = container.read(currentProfileProvider);
    m_email->setMaxLength(FieldLimits::email);
    m_email->setText(profile ? profile->email() : QString());
    // Replaces the hints that field() set, rather than adding to them.
    m_email->input()->setInputMethodHints(Qt::ImhEmailCharactersOnly);
    // Only the current step is shown, so the card is as tall as that step (wrapped notes included).
    auto* steps = columnOf(m_steps);
    // The order here is the step number that goTo() takes, so the 2 in sendCode() means the code
    // page.
    m_pages = {buildChoose(), buildAddress(), buildCode()};
    for (QWidget* page : m_pages) {
        steps->addWidget(page);
    }
    m_error->setWordWrap(true);
    Typography::setTextColor(m_error, AppColors::danger());
    m_error->hide();

    auto* column = columnOf(this);
    column->setSpacing(16);
    column->addWidget(m_header);
    column->addWidget(m_steps);
    column->addWidget(m_error);
    column->addWidget(m_cancel, 0, Qt::AlignHCenter);
    connect(m_cancel, &QPushButton::clicked, this, [&router] { router.go(QStringLiteral("/")); });
    // Comes last because it needs the pages and the m_codeNote that buildCode() makes.
    goTo(0);
}

QWidget* CreatePasscodeCard::buildChoose() {
    auto* page = new QWidget;
    auto* column = columnOf(page);
    m_continue = new QPushButton(QStringLiteral("Continue"), page);
    column->addWidget(m_passcode);
    column->addWidget(m_confirmation);
    column->addWidget(m_continue);
    connect(m_continue, &QPushButton::clicked, this, [this] { continueFromPasscode(); });
    connect(m_confirmation->input(), &QLineEdit::returnPressed, this, [this] { continueFromPasscode(); });
    return page;
}

QWidget* CreatePasscodeCard::buildAddress() {
    auto* page = new QWidget;
    auto* column = columnOf(page);
    m_send = new BusyButton(QStringLiteral("Send verification code"), AppColors::onColor(), page, m_container.read(uiClockProvider));
    column->addWidget(new InfoNote(QStringLiteral("A code goes to this address to prove it is reachable. It is the only way back in "
                                                  "if you forget the passcode, so an unverified address is no use at all."),
                                   MaterialIcons::icon(u"mail_outline", AppColors::info()), std::nullopt, page));
    column->addWidget(m_email);
    column->addWidget(m_send);
    connect(m_send, &QPushButton::clicked, this, [this] { sendCode(); });
    return page;
}

QWidget* CreatePasscodeCard::buildCode() {
    auto* page = new QWidget;
    auto* column = columnOf(page);
    m_codeNote = new PlainLabel({}, page);
    m_codeNote->setWordWrap(true);
    Typography::setMuted(m_codeNote);
    QLineEdit* input = m_code->input();
    input->setPlaceholderText(QStringLiteral("------"));
    input->setAlignment(Qt::AlignCenter);
    input->setInputMethodHints(Qt::ImhDigitsOnly);
    QFont wide = input->font();
    wide.setLetterSpacing(QFont::AbsoluteSpacing, 6);
    input->setFont(wide);
    m_verify = new BusyButton(QStringLiteral("Verify and save"), AppColors::onColor(), page, m_container.read(uiClockProvider));
    m_differentAddress = new LinkButton(QStringLiteral("Use a different address"), page);
    column->addWidget(m_codeNote);
    column->addWidget(m_code);
    column->addWidget(m_verify);
    column->addWidget(m_differentAddress, 0, Qt::AlignHCenter);
    connect(m_verify, &QPushButton::clicked, this, [this] { verifyAndSave(); });
    connect(m_differentAddress, &QPushButton::clicked, this, [this] { useDifferentAddress(); });
    return page;
}

// isHidden() tells whether the label itself was hidden; isVisible() would also be false while the
// card or a parent isn't shown, and a pending error would then read as none.
std::optional<QString> CreatePasscodeCard::error() const {
    return m_error->isHidden() ? std::nullopt : std::optional<QString>(m_error->text());
}

// The rules are checked before the match, so a passcode that breaks them gets that message even if
// the confirmation differs too. Nothing is sent at this point.
void CreatePasscodeCard::continueFromPasscode() {
    if (m_busy) {
        return;
    }
    if (const auto refusal = PasscodeRules::refusal(m_passcode->text())) {
        showError(refusal);
        return;
    }
    if (m_passcode->text() != m_confirmation->text()) {
        showError(QStringLiteral("The two passcodes do not match."));
        return;
    }
    showError(std::nullopt);
    goTo(1);
}

// The 2 is the code page, reached only if the job succeeds; after a failure the address page
// stays, with the message under it.
QCoro::Task<> CreatePasscodeCard::sendCode() {
    const QString email = m_email->text().trimmed();
    QCoro::Task<> running = _run(
        [this, email] { return startSessionJob<RecoveryCodeSend>(m_container, ActionReporter(this), email)->result(); }, 2);
    co_await whileAlive(this, std::move(running));
}

// Code and passcode are copied before the job starts. No next step is given, so success leaves
// this page in place.
QCoro::Task<> CreatePasscodeCard::verifyAndSave() {
    const QString code = m_code->text().trimmed();
    const QString passcode = m_passcode->text();
    QCoro::Task<> running = _run(
        [this, code, passcode] {
            return startSessionJob<PasscodeCreation>(m_container, ActionReporter(this), code, passcode)->result();
        },
        std::nullopt);
    co_await whileAlive(this, std::move(running));
}

void CreatePasscodeCard::useDifferentAddress() {
    if (!m_busy) {
        goTo(1);
    }
}

// Both parameters are taken by value so that they live in the coroutine while it waits. The
// sequence matters: lock the card, clear the old error, run the action, unlock, then either show
// the failure or go to the next step. A call made while busy returns at once without an error.
QCoro::Task<> CreatePasscodeCard::_run(std::function<QCoro::Task<>()> action, std::optional<int> advanceTo) {
    if (m_busy) {
        co_return;
    }
    setBusy(true);
    showError(std::nullopt);
    std::optional<QString> failure;
    try {
        // Called inside the try, so that a throw while the job is being started is shown like a
        // later failure.
        QCoro::Task<> running = action();
        co_await whileAlive(this, std::move(running));
    } catch (const OwnerGone&) {
        // The card no longer exists here, so neither setBusy() nor showError() may run.
        throw;
    } catch (...) {
        failure = AppFailure::from(std::current_exception()).message();
    }
    setBusy(false);
    if (failure) {
        showError(failure);
    } else if (advanceTo) {
        goTo(*advanceTo);
    }
}

void CreatePasscodeCard::goTo(int step) {
    m_step = step;
    for (int n = 0; n < m_pages.size(); ++n) {
        m_pages[n]->setVisible(n == step);
    }
    m_header->setSubtitle(stepText(step));
    // Read again at each move, so after a change of address the note names the new one.
    m_codeNote->setText(QStringLiteral("Enter the code sent to %1.").arg(m_email->text().trimmed()));
}

// No message hides the label, which is also what error() goes by.
void CreatePasscodeCard::showError(std::optional<QString> message) {
    m_error->setText(message.value_or(QString()));
    m_error->setVisible(message.has_value());
}

// Disabling the fields also keeps the address unchanged while its code is sent; goTo() reads the
// field again afterwards, so the note names the address that was used.
void CreatePasscodeCard::setBusy(bool busy) {
    m_busy = busy;
    for (TextField* text : {m_passcode, m_confirmation, m_email, m_code}) {
        text->input()->setEnabled(!busy);
    }
    m_send->setBusy(busy);
    m_verify->setBusy(busy);
    for (QPushButton* button : {m_continue, m_differentAddress, m_cancel}) {
        button->setEnabled(!busy);
    }
}

}  // namespace zelmo
