/*
 * Collects a destination, a sending number and a text, sends them as one message and tells the
 * caller how it ended. Edits to the destination or the text run refresh(), which derives the hints
 * and the state of the buttons from the fields and m_sending. The signed-in user leads through
 * followProfile() to that user's numbers, and showSenders() picks what stands in the sender's
 * place. _send() closes the dialog through finishWith() on success and otherwise leaves it open
 * with the text kept; show() waits for the end and returns m_answer.
 */
#include "features/sms/presentation/new_message_dialog.h"

#include "core/notifications/action_reporter.h"
#include "core/notifications/app_toast.h"
#include "core/theme/style_role.h"
#include "core/utils/async/dialog_answer.h"
#include "core/utils/async/dialog_end.h"
#include "core/utils/async/while_alive.h"
#include "core/utils/phone/phone.h"
#include "core/utils/text/field_limits.h"
#include "features/auth/application/signed_in_user.h"
#include "features/sms/application/sms_providers.h"
#include "features/sms/application/sms_send.h"
#include "features/sms/application/template_fill.h"
#include "features/sms/presentation/sendable_numbers_provider.h"
#include "features/sms/presentation/sms_length_line.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/app_dropdown.h"
#include "shared/widgets/breakpoints.h"
#include "shared/widgets/info_note.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/plain_text_limit.h"
#include "shared/widgets/quiet_scroll_area.h"
#include "shared/widgets/skeleton.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/typography.h"

#include "state/provider_container.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace zelmo {
NewMessageDialog::NewMessageDialog(state::ProviderContainer& container, const std::optional<QString>& number,
                                   QWidget* parent)
    : QDialog(parent),
      m_container(container),
      m_to(new TextField({.label = QStringLiteral("To"),
                          .hint = QStringLiteral("+1 555 123 4567"),
                          .leadingIcon = {},
                          .hidden = false,
                          .check = {}})),
      m_sender(new QStackedWidget),
      m_senderLoading(new Skeleton(52, std::nullopt, 6, nullptr, container.read(uiClockProvider))),
      m_senderError(new PlainLabel(QStringLiteral("Could not load your sending numbers."))),
      m_senderNone(
          new InfoNote(QStringLiteral("No SMS-capable number is available to you. Ask an admin to assign one."),
                       MaterialIcons::icon(u"error_outline", AppColors::warning()), AppColors::warning())),
      m_from(new AppDropdown(QStringLiteral("From"))),
      m_message(new QPlainTextEdit),
      m_length(new SmsLengthLine),
      m_leftOver(new PlainLabel),
      m_cancel(new QPushButton(QStringLiteral("Cancel"))),
      m_sendButton(new QPushButton(QStringLiteral("Send"))),
      m_spinner(new Spinner(16, AppColors::onColor(), m_sendButton, container.read(uiClockProvider))) {
    setWindowTitle(QStringLiteral("New Message"));
    setModal(true);
    setFixedWidth(kWidth);

    auto* heading = new PlainLabel(QStringLiteral("New Message"));
    heading->setFont(Typography::title());
    m_to->input()->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    // Set before textChanged is connected, so refresh() does not run on a half-built form; the
    // call at the end of the constructor judges a number given here.
    m_to->setText(number.value_or(QString()));
    connect(m_to->input(), &QLineEdit::textChanged, this, [this] { refresh(); });

    Typography::setTextColor(m_senderError, AppColors::danger());
    // One of these four pages shows at a time. The first one added becomes current, so the loading
    // page stands here until showSenders() switches.
    m_sender->addWidget(m_senderLoading);
    m_sender->addWidget(m_senderError);
    m_sender->addWidget(m_senderNone);
    m_sender->addWidget(m_from);
    connect(m_from, &AppDropdown::valueChanged, this, [this](const QVariant& value) { m_chosen = value.toString(); });

    auto* messageCaption = new PlainLabel(QStringLiteral("Message"));
    messageCaption->setFont(Typography::strong());
    m_message->setFont(Typography::body());
    m_message->setAccessibleName(QStringLiteral("Message"));
    PlainTextLimit::apply(m_message, FieldLimits::smsBody);
    const QWidget* window = parent ? parent->window() : nullptr;
    // The parent's window decides, as the dialog has a fixed width of its own; without a parent it
    // gets 10 lines. With a line spacing of 18 px the field is 6 * 18 + 12 = 120 px high on a
    // phone and 192 px elsewhere.
    const int lines = window && Breakpoints::isPhone(window->width()) ? 6 : 10;
    m_message->setFixedHeight(QFontMetrics(m_message->font()).lineSpacing() * lines + 12);
    connect(m_message, &QPlainTextEdit::textChanged, this, [this] { refresh(); });

    auto* form = new QWidget;
    auto* fields = new QVBoxLayout(form);
    fields->setContentsMargins(24, 0, 24, 0);
    fields->setSpacing(14);
    fields->addWidget(m_to);
    fields->addWidget(m_sender);
    auto* messageBlock = new QVBoxLayout;
    messageBlock->setSpacing(6);
    messageBlock->addWidget(messageCaption);
    messageBlock->addWidget(m_message);
    messageBlock->addWidget(m_length);
    m_leftOver->setWordWrap(true);
    Typography::setTextColor(m_leftOver, AppColors::warning());
    m_leftOver->hide();
    messageBlock->addWidget(m_leftOver);
    fields->addLayout(messageBlock);
    auto* scroll = new QuietScrollArea(form, Qt::Vertical);

    StyleRoles::apply(m_cancel, StyleRole::Outlined);
    // A QDialog's buttons are auto-default unless told otherwise, and Cancel would take over the
    // Enter key whenever it had the focus. This way Enter stays with Send.
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, [this] { finishWith(false); });
    m_sendButton->setIcon(MaterialIcons::icon(u"send", AppColors::onColor()));
    m_sendButton->setDefault(true);
    m_spinner->hide();
    // The returned task is dropped on purpose: the coroutine starts at once and runs on without
    // it, handling its own failures.
    connect(m_sendButton, &QPushButton::clicked, this, [this] { _send(); });
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(24, 0, 24, 0);
    buttons->setSpacing(8);
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_sendButton);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 22, 0, 18);
    column->setSpacing(14);
    heading->setContentsMargins(24, 0, 24, 0);
    column->addWidget(heading);
    column->addWidget(scroll, 1);
    column->addLayout(buttons);

    // Subscribed once the widgets exist, because the callback leads to showSenders(), which
    // switches the pages and fills the menu.
    m_profile = container.listen(
        signedInUserProvider, [this](const std::optional<SignedInUser>&) { followProfile(); }, true);
    m_to->input()->setFocus();
    refresh();
}

void NewMessageDialog::followProfile() {
    const std::optional<SignedInUser> user = m_container.read(signedInUserProvider);
    const QString userId = user ? user->id : QString();
    // Compared by id, so a change to the same user's other details keeps the list and the chosen
    // number. Another user, or signing out, drops both, so that one user's number is not carried
    // over to the next.
    if (userId != m_userId) {
        m_offered.reset();
        m_chosen.reset();
    }
    // Must be set before listening, since the callback runs showSenders(), which reads the numbers
    // for m_userId.
    m_userId = userId;
    m_numbers = m_container.listen(
        _sendableNumbersProvider(m_userId), [this](const state::AsyncValue<QStringList>&) { showSenders(); }, true);
}

void NewMessageDialog::showSenders() {
    const state::AsyncValue<QStringList> numbers = m_container.read(_sendableNumbersProvider(m_userId));
    if (!numbers.hasValue()) {
        // Once numbers were offered, a failed reload keeps them and the one chosen.
        if (!m_offered) {
            m_sender->setCurrentWidget(numbers.hasError() ? m_senderError : m_senderLoading);
        }
        return;
    }
    const QStringList& offered = numbers.value();
    if (offered.isEmpty()) {
        // An empty list is remembered as an answer too, so a reload that fails later leaves the
        // note up instead of the error.
        m_offered = offered;
        m_chosen.reset();
        m_sender->setCurrentWidget(m_senderNone);
        return;
    }
    // The choice survives as long as it is still offered: with B chosen, a new list of B and C
    // keeps B, while A and C falls back to A, the first.
    if (!m_chosen || !offered.contains(*m_chosen)) {
        m_chosen = offered.first();
    }
    // An unset m_offered differs from any list, so the first one fills the menu. The same list
    // arriving again leaves the menu untouched.
    if (offered != m_offered) {
        // Refilled without a word to valueChanged: the menu's passing values are not the user's choice.
        const QSignalBlocker quiet(m_from);
        m_from->clear();
        for (const QString& number : offered) {
            // The formatted number is just the label; the number as offered is the item's value,
            // which ends up in m_chosen and is looked for in later lists.
            m_from->addItem(Phone::format(number), number);
        }
        m_from->setCurrentValue(*m_chosen);
        m_offered = offered;
    }
    m_sender->setCurrentWidget(m_from);
}

std::optional<QString> NewMessageDialog::chosenSender() const { return m_chosen; }

std::optional<QString> NewMessageDialog::destination() const { return Phone::toE164(m_to->text()); }

void NewMessageDialog::refresh() {
    const QString typed = m_to->text().trimmed();
    const std::optional<QString> to = destination();
    // An empty field shows no complaint, though it still keeps Send disabled, as there is no
    // destination.
    if (typed.isEmpty()) {
        m_to->setHelper(QString(), AppColors::muted());
    } else if (!to) {
        m_to->setHelper(QStringLiteral("Not a dialable number"), AppColors::danger());
    } else {
        m_to->setHelper(QStringLiteral("Will send to ") + *to, AppColors::success());
    }
    m_cancel->setEnabled(!m_sending);
    const QString body = m_message->toPlainText();
    // Has to come before tooLong() is asked below, which judges the body set here.
    m_length->setBody(body);
    // A placeholder left in the text is named before Send, as the server would refuse it.
    const std::optional<QString> leftOver = TemplateFill::leftOver(body);
    m_leftOver->setText(leftOver.value_or(QString()));
    m_leftOver->setVisible(leftOver.has_value());
    // The body is trimmed just for this check: spaces alone cannot be sent, but _send() passes the
    // text on as typed.
    m_sendButton->setEnabled(!m_sending && to && !body.trimmed().isEmpty() && !m_length->tooLong() && !leftOver);
    m_sendButton->setIcon(m_sending ? QIcon() : MaterialIcons::icon(u"send", AppColors::onColor()));
    m_spinner->setVisible(m_sending);
    // Stands where the icon was, centred by height: a 36 px button and a 16 px spinner give y =
    // 10.
    m_spinner->move(14, (m_sendButton->height() - m_spinner->height()) / 2);
}

QWidget* NewMessageDialog::toastContext() {
    // The dialog is a window of its own without a toast host; its notices show on the page below.
    return parentWidget() ? parentWidget() : this;
}

void NewMessageDialog::finishWith(std::optional<bool> answer) {
    // Stored before done(), as show() reads it once the dialog has ended. Without an answer the
    // dialog stays open.
    m_answer = answer;
    if (answer) {
        done(*answer ? QDialog::Accepted : QDialog::Rejected);
    }
}

QCoro::Task<> NewMessageDialog::_send() {
    const std::optional<QString> to = destination();
    if (!to) {
        co_return;
    }
    // Set and shown before the first wait, so Send is already disabled when control returns to the
    // event loop and a second click cannot send the message twice.
    m_sending = true;
    refresh();
    try {
        const auto job = startSessionJob<SmsSend>(
            m_container, ActionReporter(this),
            SmsSend::Message{.to = *to, .body = m_message->toPlainText(), .fromNumber = chosenSender()});
        const SendResult result = co_await whileAlive(this, job->result());
        // Nothing went out: the form is unlocked and stays open, so the user can change the
        // message and try again.
        if (result.sent < 1) {
            m_sending = false;
            refresh();
            AppToast::warning(toastContext(),
                              result.firstBlockedReason().value_or(QStringLiteral("The message could not be sent.")));
            co_return;
        }
        // A warning here comes with a message that was sent, so the dialog still closes as a
        // success. m_sending stays true, which keeps Send disabled until then.
        if (result.warning) {
            AppToast::warning(toastContext(), *result.warning);
        }
        finishWith(true);
    } catch (const OwnerGone&) {
        // Passed on ahead of the general handler, which touches this dialog's members and must not
        // run once the dialog is gone.
        throw;
    } catch (...) {
        m_sending = false;
        refresh();
        AppToast::error(toastContext(), std::current_exception());
    }
}

QCoro::Task<std::optional<bool>> NewMessageDialog::show(QWidget* context, state::ProviderContainer& container,
                                                        std::optional<QString> number) {
    // Not deleted on close: the answer arrives queued, after the dialog has closed.
    QPointer<NewMessageDialog> dialog = new NewMessageDialog(container, number, context);
    dialog->open();
    auto finishing = deletedAfter(dialog, dialogEnd(dialog.data()));
    co_await std::move(finishing);
    std::optional<bool> answer;
    // The pointer is null if the dialog was destroyed during the wait, for instance along with its
    // parent. The caller then gets no answer, as distinct from true for sent and false for Cancel.
    if (dialog) {
        answer = dialog->m_answer;
    }
    co_return answer;
}

}  // namespace zelmo
