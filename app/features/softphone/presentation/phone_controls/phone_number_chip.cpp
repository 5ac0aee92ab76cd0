/*
 * Shows a phone number as a row of labels fixed at construction, and turns a left click on a
 * dialable one into a popup menu. The chosen entry goes through handle, which converts the stored
 * number to E.164 and then navigates, copies it or starts the call coroutine. That coroutine dials
 * only on a registered line without a call; on any other idle line it asks in a dialog whether to
 * connect first. The line state comes from a subscription that merely refreshes a member, so the
 * row never changes with it.
 */
#include "features/softphone/presentation/phone_controls/phone_number_chip.h"

#include "core/notifications/app_toast.h"
#include "core/utils/async/dialog_answer.h"
#include "core/utils/async/while_alive.h"
#include "core/utils/phone/phone.h"
#include "features/softphone/presentation/phone_controls/softphone_line.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/app_pill.h"
#include "shared/widgets/call_blocked_dialog.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/typography.h"

#include "routing/query_builder.h"
#include "routing/router.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>

namespace zelmo {
namespace {

using Status = SoftphoneLineState::Status;

// Vertical distance from the chip's top edge to its menu: a chip at global (100, 200) opens the
// menu at (100, 228).
constexpr int kMenuOffset = 28;

struct BlockedCall {
    QString reason;
    QString button;
};

// Why the softphone cannot dial right now, and the button that would help.
BlockedCall blockedCall(const SoftphoneLineState& line, const std::optional<Profile>& profile) {
    // The switch has no default, so a compiler with switch warnings on points out a status added
    // later without a reason of its own.
    switch (line.status) {
    case Status::micDenied:
        return {QStringLiteral("Your microphone is blocked, so a call cannot carry audio. Allow it in your browser "
                               "settings, then reconnect."),
                QStringLiteral("Reconnect")};
    case Status::failed:
        // A missing provision is told apart from other failures only when a profile is known.
        // Without a profile, or with one that has a softphone, the line's own error message is
        // used, and the general sentence stands in when there is none.
        if (profile && !profile->hasSoftphone()) {
            return {QStringLiteral("No softphone credential has been provisioned for you. A super admin needs to "
                                   "provision one before you can place calls."),
                    QStringLiteral("Retry")};
        }
        return {line.errorMessage.value_or(QStringLiteral("The softphone could not register with the telephony gateway.")),
                QStringLiteral("Retry")};
    case Status::connecting:
    case Status::registering:
    case Status::requestingMic:
    case Status::reconnecting:
        return {QStringLiteral("The softphone is still connecting. Give it a moment and try again."),
                QStringLiteral("Open dialer")};
    // In call() a registered line is dialled before this function is reached, so from there only
    // idle falls through to the last return.
    case Status::idle:
    case Status::registered:
        break;
    }
    return {QStringLiteral("The softphone is not connected yet."), QStringLiteral("Connect")};
}

}  // namespace

PhoneNumberChip::PhoneNumberChip(state::ProviderContainer& container, routing::Router& router,
                                 const std::optional<QString>& number, Options options, QWidget* parent)
    : QWidget(parent), m_container(container), m_router(router), m_number(number), m_formatted(Phone::format(number)),
      m_dialable(Phone::isDialable(number)), m_options(std::move(options)) {
    // The callback only stores the state for the next call; nothing is redrawn, because neither
    // the row nor the menu depends on the line.
    m_lineSubscription = container.listen(
        softphoneLineProvider, [this](const SoftphoneLineState& line) { m_line = line; }, true);
    buildRow();
}

// Builds one of three rows: a muted "--", the text as written with a red mark, or the styled
// number. It reads m_formatted, m_dialable and m_options, so it must run after they are
// initialised.
void PhoneNumberChip::buildRow() {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    const QFont base = m_options.compact ? Typography::caption() : Typography::body();
    if (!hasNumber()) {
        auto* none = new PlainLabel(QStringLiteral("--"), this);
        none->setFont(base);
        Typography::setMuted(none);
        row->addWidget(none);
        return;
    }
    // The qualifier precedes both dialable and undialable numbers, but a chip without a number has
    // already returned and shows "--" alone.
    if (m_options.label) {
        auto* label = new PlainLabel(*m_options.label + QLatin1Char(' '), this);
        label->setFont(Typography::caption());
        Typography::setMuted(label);
        row->addWidget(label);
    }
    if (!m_dialable) {
        auto* written = new PlainLabel(m_formatted, this);
        written->setFont(base);
        row->addWidget(written);
        auto* mark = new PlainLabel(QStringLiteral("not a dialable number"), this);
        mark->setFont(Typography::caption());
        Typography::setTextColor(mark, AppColors::danger());
        row->addWidget(mark);
        row->addStretch(1);
        setToolTip(QStringLiteral("Not a dialable number: it cannot be called or texted until it is corrected."));
        return;
    }
    auto* number = new PlainLabel(m_formatted, this);
    QFont numberFont = base;
    numberFont.setWeight(QFont::DemiBold);
    numberFont.setStrikeOut(m_options.isDnc);
    number->setFont(numberFont);
    Typography::setTextColor(number, m_options.isDnc ? AppColors::muted() : AppColors::brand());
    row->addWidget(number);
    if (m_options.isDnc) {
        row->addWidget(new AppPill(QStringLiteral("DNC"), AppColors::danger(), {}, true, this));
    }
    row->addStretch(1);
    setToolTip(m_options.isDnc ? QStringLiteral("This number is on the Do Not Call list")
                               : QStringLiteral("Actions for ") + m_formatted);
    setCursor(m_options.isDnc ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

void PhoneNumberChip::mousePressEvent(QMouseEvent* event) {
    // Taking the press makes the release (which opens the menu) come here too.
    if (hasNumber() && m_dialable && event->button() == Qt::LeftButton) {
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void PhoneNumberChip::mouseReleaseEvent(QMouseEvent* event) {
    // The release must still be inside the chip, so a user can cancel by dragging off before
    // letting go.
    if (hasNumber() && m_dialable && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        openMenuAt(mapToGlobal(QPoint(0, kMenuOffset)));
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void PhoneNumberChip::openMenuAt(const QPoint& globalPos) {
    // Checked again here because HiddenNumberMenu calls this directly, without passing through the
    // mouse handlers.
    if (!hasNumber() || !m_dialable) {
        return;
    }
    const bool dnc = m_options.isDnc;
    // Do-not-call disables both Call and SMS, while an SMS opt-out alone disables only SMS.
    // History and copying stay available in either case.
    const bool smsBlocked = dnc || m_options.smsOptedOut;
    auto* menu = new QMenu(this);
    // Each opening builds a new menu, so without this attribute closed menus would pile up as
    // children until the chip itself goes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const auto add = [&](PhoneAction action, QStringView glyph, const QColor& color, const QString& text,
                         bool enabled) {
        QAction* item = menu->addAction(MaterialIcons::icon(glyph, color), text);
        item->setEnabled(enabled);
        // The action is captured by value because the entry is triggered after openMenuAt has
        // returned; popup does not wait for a choice.
        connect(item, &QAction::triggered, this, [this, action] { handle(action); });
    };
    const QColor plain = palette().color(QPalette::WindowText);
    add(PhoneAction::call, u"phone", dnc ? AppColors::inactive() : AppColors::success(),
        dnc ? QStringLiteral("Call (blocked)") : QStringLiteral("Call"), !dnc);
    add(PhoneAction::sms, u"message", smsBlocked ? AppColors::inactive() : AppColors::sms(),
        m_options.smsOptedOut ? QStringLiteral("SMS (opted out)") : QStringLiteral("SMS"), !smsBlocked);
    add(PhoneAction::history, u"history", plain, QStringLiteral("History"), true);
    menu->addSeparator();
    add(PhoneAction::copy, u"content_copy", plain, QStringLiteral("Copy number"), true);
    menu->popup(globalPos);
}

void PhoneNumberChip::handle(PhoneAction action) {
    // Converts the original input, not m_formatted, which is text for reading. The result is what
    // gets dialled, put in the query or copied, so the clipboard can differ from what the chip
    // shows.
    const std::optional<QString> e164 = Phone::toE164(m_number);
    if (!e164) {
        return;
    }
    switch (action) {
    case PhoneAction::call:
        // The task is dropped on purpose: a QCoro coroutine starts at once and carries on without
        // its handle, so call() has to report its own failures.
        call(*e164);
        break;
    case PhoneAction::sms:
        m_router.go(routing::QueryBuilder(QStringLiteral("/sms")).add(QStringLiteral("to"), *e164).location());
        break;
    case PhoneAction::history:
        m_router.go(
            routing::QueryBuilder(QStringLiteral("/call-history")).add(QStringLiteral("number"), *e164).location());
        break;
    case PhoneAction::copy:
        QGuiApplication::clipboard()->setText(*e164);
        AppToast::success(this, QStringLiteral("Number copied."));
        break;
    }
}

// The number is taken by value so that it lives in the coroutine frame; handle's local copy is
// gone once the first await suspends.
QCoro::Task<> PhoneNumberChip::call(QString e164) {
    // Every await goes through whileAlive: nothing after it runs once the chip has gone.
    routing::Router& router = m_router;
    SoftphoneLine& softphone = m_container.notifier(softphoneLineProvider);
    // A copy, so that the checks, the reason and the status label all describe the same moment
    // even if the subscription replaces m_line meanwhile.
    const SoftphoneLineState line = m_line;
    // Tested before the status, since a line can be registered and busy at once and would
    // otherwise be asked to dial a second call.
    if (line.hasCall) {
        AppToast::warning(this, QStringLiteral("Finish the current call first."));
        co_return;
    }
    if (line.status == Status::registered) {
        try {
            co_await whileAlive(this, softphone.dial(e164));
        } catch (const OwnerGone&) {
            // Must come before the catch-all, which shows a toast on this chip and so needs it to
            // be alive.
            throw;
        } catch (...) {
            AppToast::error(this, std::current_exception());
            co_return;
        }
        router.go(QStringLiteral("/calling"));
        co_return;
    }
    const BlockedCall blocked = blockedCall(line, softphone.signedInProfile());
    // Not deleted on close: the answer arrives queued, after the dialog has closed.
    QPointer<CallBlockedDialog> dialog = new CallBlockedDialog(blocked.reason, line.statusLabel(), blocked.button, window());
    const bool proceed = co_await whileAlive(this, deletedAfter(dialog, dialog->ask()));
    if (!proceed) {
        co_return;
    }
    // Agreeing, whatever the button said, connects and opens the calling page; dial is reached
    // only on a line that was registered when the entry was chosen. connect() promises not to
    // throw, hence no error toast here.
    co_await whileAlive(this, softphone.connect());
    router.go(QStringLiteral("/calling"));
}

}  // namespace zelmo
