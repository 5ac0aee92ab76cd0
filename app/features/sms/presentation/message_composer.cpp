/*
 * Lets the agent write, fill from a template, schedule and send one SMS, or shows a closed panel
 * when the contact has opted out. What the widgets show is derived in refresh() from the draft,
 * m_optedOut, m_sending and m_scheduledFor, so code that changes one of these has to end there.
 * The three buttons start coroutines that wait for dialogs or jobs through whileAlive, because the
 * composer can be destroyed in the meantime. A chosen template lands in the text box and a chosen
 * time in m_scheduledFor; _send later picks up both.
 */
#include "features/sms/presentation/message_composer.h"

#include "base/clock.h"
#include "core/errors/app_failure.h"
#include "core/notifications/action_reporter.h"
#include "core/notifications/app_toast.h"
#include "core/theme/theme_colors.h"
#include "core/utils/async/while_alive.h"
#include "core/utils/formatters/fmt.h"
#include "core/utils/text/field_limits.h"
#include "features/email/domain/merge_fields.h"
#include "features/sms/application/sms_providers.h"
#include "features/sms/application/sms_send.h"
#include "features/sms/application/template_fill.h"
#include "features/sms/presentation/date_time_picker_provider.h"
#include "features/sms/presentation/sms_length_line.h"
#include "features/sms/presentation/template_picker_dialog.h"
#include "shared/providers/app_clock_provider.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/plain_text_limit.h"
#include "shared/widgets/spinner.h"
#include "shared/widgets/typography.h"

#include "state/provider_container.h"

#include <QAction>
#include <QCoroSignal>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QTextBlock>
#include <QVBoxLayout>

namespace zelmo {
namespace {

// A list that is being refreshed may still carry its old value, so both flags have to be clear. A
// load that ended in an error counts as settled.
bool settled(const state::AsyncValue<std::vector<SmsTemplate>>& templates) {
    return !templates.isLoading() && !templates.isRefreshing();
}

// The templates once their load has ended, with data or an error: a press that comes while they are
// on their way waits for them rather than finding none, or finding the list they replace.
QCoro::Task<state::AsyncValue<std::vector<SmsTemplate>>> loadedTemplates(state::ProviderContainer& container) {
    state::AsyncValue<std::vector<SmsTemplate>> templates = container.read(smsTemplatesProvider);
    if (settled(templates)) {
        co_return templates;
    }
    // Triggered once the list has settled; the wait resumes from the event loop.
    QAction loaded;
    // The callback writes to locals of this coroutine by reference. The subscription is declared
    // after them and so goes first when the frame is destroyed.
    const state::ProviderSubscription watch =
        container.listen(smsTemplatesProvider, [&templates, &loaded](const state::AsyncValue<std::vector<SmsTemplate>>& next) {
            // Takes the first settled state and ignores later ones. The action is disabled only
            // after trigger(), because a disabled action emits nothing.
            if (settled(next) && loaded.isEnabled()) {
                templates = next;
                loaded.trigger();
                loaded.setEnabled(false);
            }
        });
    co_await qCoro(&loaded, &QAction::triggered);
    co_return templates;
}

// The button has no text, so the tip doubles as the name that screen readers announce.
QPushButton* iconButton(const QIcon& icon, const QString& tip) {
    auto* button = new QPushButton(icon, QString());
    button->setToolTip(tip);
    button->setAccessibleName(tip);
    button->setFlat(true);
    button->setIconSize(QSize(22, 22));
    button->setFixedSize(40, 40);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

}  // namespace

// m_spinner is created as a child of m_send, so m_send has to be declared before it in the class.
// Widgets made here without a parent get one when they are added to a layout or to the page stack.
MessageComposer::MessageComposer(state::ProviderContainer& container, std::optional<QString> contactNumber,
                                 std::optional<QString> ourNumber, bool optedOut, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_contactNumber(std::move(contactNumber)),
      m_ourNumber(std::move(ourNumber)),
      m_optedOut(optedOut),
      m_pages(new QStackedLayout(this)),
      m_locked(new QWidget),
      m_open(new QWidget),
      m_scheduleLine(new QWidget),
      m_scheduleText(new PlainLabel),
      m_sendNow(new QPushButton(QStringLiteral("Send now instead"))),
      m_leftOverLine(new QWidget),
      m_leftOverText(new PlainLabel),
      m_length(new SmsLengthLine),
      m_template(iconButton(MaterialIcons::icon(u"description", AppColors::muted()),
                            QStringLiteral("Insert a template"))),
      m_schedule(iconButton(MaterialIcons::icon(u"schedule", AppColors::muted()), QStringLiteral("Schedule"))),
      m_text(new QPlainTextEdit),
      m_send(new QPushButton),
      m_spinner(new Spinner(18, AppColors::onColor(), m_send, container.read(uiClockProvider))) {
    // Closed: one amber panel, nothing to type into or press.
    m_locked->setObjectName(QStringLiteral("composerLocked"));
    m_locked->setAttribute(Qt::WA_StyledBackground);
    // The selector names this one panel, so the tint is not applied again to the icon and the
    // label inside it.
    m_locked->setStyleSheet(QStringLiteral("QWidget#composerLocked { background: %1; }")
                                .arg(ThemeColors::css(AppColors::withOpacity(AppColors::warning(), 0.07))));
    auto* lockedRow = new QHBoxLayout(m_locked);
    lockedRow->setContentsMargins(16, 14, 16, 14);
    lockedRow->setSpacing(10);
    auto* lockIcon = new QLabel;
    lockIcon->setPixmap(MaterialIcons::icon(u"block", AppColors::warning()).pixmap(20, 20));
    auto* lockText =
        new PlainLabel(QStringLiteral("This number replied STOP. Messaging them again is a compliance problem, so the "
                                      "composer is closed -- they can opt "
                                      "back in by replying START."));
    lockText->setWordWrap(true);
    lockText->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Typography::setTextColor(lockText, AppColors::warning());
    lockedRow->addWidget(lockIcon, 0, Qt::AlignTop);
    lockedRow->addWidget(lockText, 1, Qt::AlignTop);

    auto* scheduleRow = new QHBoxLayout(m_scheduleLine);
    scheduleRow->setContentsMargins(12, 6, 8, 0);
    scheduleRow->setSpacing(6);
    auto* scheduleIcon = new QLabel;
    scheduleIcon->setPixmap(MaterialIcons::icon(u"schedule_send", AppColors::info()).pixmap(16, 16));
    Typography::setTextColor(m_scheduleText, AppColors::info());
    m_sendNow->setFlat(true);
    m_sendNow->setCursor(Qt::PointingHandCursor);
    m_sendNow->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 2px 8px; color: %1; }").arg(AppColors::info().name()));
    // Only drops the time and hides this line; the message goes out when the send button is
    // pressed.
    connect(m_sendNow, &QPushButton::clicked, this, [this] { setScheduledFor(std::nullopt); });
    scheduleRow->addWidget(scheduleIcon);
    scheduleRow->addWidget(m_scheduleText, 1);
    scheduleRow->addWidget(m_sendNow);
    m_scheduleLine->hide();

    auto* leftOverRow = new QHBoxLayout(m_leftOverLine);
    leftOverRow->setContentsMargins(12, 6, 8, 0);
    leftOverRow->setSpacing(6);
    auto* leftOverIcon = new QLabel;
    leftOverIcon->setPixmap(MaterialIcons::icon(u"warning", AppColors::warning()).pixmap(16, 16));
    m_leftOverText->setWordWrap(true);
    Typography::setTextColor(m_leftOverText, AppColors::warning());
    leftOverRow->addWidget(leftOverIcon, 0, Qt::AlignTop);
    leftOverRow->addWidget(m_leftOverText, 1);
    m_leftOverLine->hide();

    m_text->setPlaceholderText(QStringLiteral("Write a message"));
    // Tab moves on to the next control instead of putting a tab character into the message.
    m_text->setTabChangesFocus(true);
    PlainTextLimit::apply(m_text, FieldLimits::smsBody);
    m_text->setFont(Typography::body());
    m_text->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Runs for typing, for an inserted template and for the clearing after a send alike, so none
    // of them has to adjust the height or the buttons itself.
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] {
        fitHeight();
        refresh();
    });
    m_send->setMinimumSize(48, 44);
    m_send->setIconSize(QSize(20, 20));
    m_send->setAccessibleName(QStringLiteral("Send"));
    m_send->setCursor(Qt::PointingHandCursor);
    // A click sends without taking the keys from the text box: the agent types on where they were.
    m_send->setFocusPolicy(Qt::TabFocus);
    m_spinner->hide();
    connect(m_send, &QPushButton::clicked, this, [this] { _send(); });
    connect(m_template, &QPushButton::clicked, this, [this] { _pickTemplate(); });
    connect(m_schedule, &QPushButton::clicked, this, [this] { _pickSchedule(); });

    auto* box = new QHBoxLayout;
    box->setContentsMargins(8, 8, 12, 10);
    box->setSpacing(4);
    box->addWidget(m_template, 0, Qt::AlignBottom);
    box->addWidget(m_schedule, 0, Qt::AlignBottom);
    box->addWidget(m_text, 1);
    box->addSpacing(6);
    box->addWidget(m_send, 0, Qt::AlignBottom);
    auto* openColumn = new QVBoxLayout(m_open);
    openColumn->setContentsMargins(0, 0, 0, 0);
    openColumn->setSpacing(0);
    openColumn->addWidget(m_scheduleLine);
    openColumn->addWidget(m_leftOverLine);
    openColumn->addLayout(box);
    // Lines the counter up with the left edge of the text box: 8 margin + 40 template button + 4
    // spacing + 40 schedule button + 4 spacing = 96. A change to those sizes has to be repeated
    // here.
    m_length->setContentsMargins(96, 0, 12, 8);
    openColumn->addWidget(m_length);

    m_pages->addWidget(m_open);
    m_pages->addWidget(m_locked);
    // No signal has fired yet, so the first height and button states are set by hand.
    fitHeight();
    refresh();
}

// Replaces who the message goes to and keeps the draft, the chosen time and a send in progress.
// Missing numbers leave the box usable; _send is where a missing contact number is refused.
void MessageComposer::setConversation(std::optional<QString> contactNumber, std::optional<QString> ourNumber,
                                      bool optedOut, std::optional<QString> contactName) {
    m_contactNumber = std::move(contactNumber);
    m_ourNumber = std::move(ourNumber);
    m_optedOut = optedOut;
    m_contactName = std::move(contactName);
    refresh();
}

// Names the icon that refresh() paints, with the same precedence: a running send hides whether a
// time is set.
QString MessageComposer::sendIconName() const {
    if (m_sending) {
        return QStringLiteral("progress");
    }
    return m_scheduledFor ? QStringLiteral("schedule_send") : QStringLiteral("send");
}

void MessageComposer::refresh() {
    m_pages->setCurrentWidget(m_optedOut ? m_locked : m_open);
    const QString body = m_text->toPlainText();
    // The length line has to see the body before tooLong() is asked below, or the answer would be
    // about the previous text.
    m_length->setBody(body);
    // Trimming is for this test alone: a draft of spaces and line breaks cannot be sent, while a
    // real one goes out with its spacing as typed.
    const bool sendable = !m_sending && !body.trimmed().isEmpty() && !m_length->tooLong();
    if (!sendable && m_send->hasFocus()) {
        // Disabled with the focus, the button would hand it to whatever comes next in the window
        // (the dial pad's number field), and the next keys typed would go there.
        m_text->setFocus(Qt::OtherFocusReason);
    }
    m_send->setEnabled(sendable);
    m_spinner->setVisible(m_sending);
    // The spinner lies on the button outside any layout, so it is centred by hand: 18 by 18 in a
    // button of 48 by 44 goes to (15, 13).
    m_spinner->move((m_send->width() - m_spinner->width()) / 2, (m_send->height() - m_spinner->height()) / 2);
    const QColor iconColor = m_send->isEnabled() ? AppColors::onColor() : AppColors::withOpacity(AppColors::onColor(), 0.8);
    m_send->setIcon(
        m_sending ? QIcon()
                  : MaterialIcons::icon(m_scheduledFor ? u"schedule_send" : u"send", iconColor));
    m_schedule->setIcon(MaterialIcons::icon(u"schedule", m_scheduledFor ? AppColors::info() : AppColors::muted()));
    m_scheduleLine->setVisible(m_scheduledFor.has_value());
    // Text here means that something in the draft still needs filling in. The send button stays
    // enabled regardless; _send repeats the same text as a toast and stops.
    const std::optional<QString> leftOver = TemplateFill::leftOver(body);
    m_leftOverText->setText(leftOver.value_or(QString()));
    m_leftOverLine->setVisible(leftOver.has_value());
    if (m_scheduledFor) {
        // Shown in the agent's local time, month first and without padding: 9 March reads 3/9.
        const QDateTime local = m_scheduledFor->toLocalTime();
        m_scheduleText->setText(QStringLiteral("Scheduled for %1/%2 at %3")
                                    .arg(local.date().month())
                                    .arg(local.date().day())
                                    .arg(Fmt::time(local)));
    }
}

void MessageComposer::fitHeight() {
    // One to four lines: the box grows with the text, then scrolls.
    const QFontMetrics metrics(m_text->font());
    int lines = 0;
    for (QTextBlock block = m_text->document()->begin(); block.isValid(); block = block.next()) {
        // A paragraph counts once for each line it wraps to. One that has not been laid out yet
        // reports no lines and is counted as one.
        lines += std::max(block.layout() ? block.layout()->lineCount() : 1, 1);
    }
    // Three paragraphs that wrap to two lines each make 6 lines, of which 4 are shown and the rest
    // scroll.
    const int shown = std::clamp(lines, 1, 4);
    const int frame = int(m_text->document()->documentMargin() * 2) + m_text->frameWidth() * 2;
    // The floor of 44 matches the send button's minimum height. With a line spacing of 17 and a
    // frame of 10, one line needs 31 and gets 44, while four lines get 68 + 10 + 4 = 82.
    m_text->setFixedHeight(std::max(shown * metrics.lineSpacing() + frame + 4, 44));
}

void MessageComposer::setScheduledFor(std::optional<QDateTime> time) {
    m_scheduledFor = std::move(time);
    refresh();
}

void MessageComposer::setSending(bool sending) {
    m_sending = sending;
    refresh();
}

// Both checks come before setSending(true), so their early returns have no sending state to undo.
// After it, success, refusal and failure all run on to the setSending(false) at the end.
QCoro::Task<> MessageComposer::_send() {
    if (!m_contactNumber) {
        AppToast::error(this, AppFailure(QStringLiteral("This conversation has no number to reply to.")));
        co_return;
    }
    if (const std::optional<QString> leftOver = TemplateFill::leftOver(m_text->toPlainText())) {
        AppToast::warning(this, *leftOver);
        co_return;
    }
    // Disables the button through refresh(), so a second press cannot start the same message again
    // while the job runs.
    setSending(true);
    try {
        // Numbers, text and time are gathered at the moment of the press, so a setConversation
        // during the wait does not redirect this message.
        const auto job = startSessionJob<SmsSend>(m_container, ActionReporter(this),
                                                  SmsSend::Message{.to = *m_contactNumber,
                                                                   .body = m_text->toPlainText(),
                                                                   .fromNumber = m_ourNumber,
                                                                   .scheduledFor = m_scheduledFor});
        const SendResult result = co_await whileAlive(this, job->result());
        // An accepted scheduled message has sent 0 and scheduled 1, so either count means success.
        // The draft is cleared in this branch alone; after a block or a failure it stays for
        // another try.
        if (result.sent > 0 || result.scheduled > 0) {
            m_text->clear();
            setScheduledFor(std::nullopt);
            if (result.warning) {
                AppToast::warning(this, *result.warning);
            }
        } else if (result.blocked < 1) {
            // Nothing sent, scheduled or blocked leaves no reason to quote, hence the general
            // error; a blocked message shows its first reason if it has one.
            AppToast::error(this, AppFailure(QStringLiteral("The message could not be sent.")));
        } else {
            AppToast::warning(
                this, result.firstBlockedReason().value_or(QStringLiteral("The message was blocked before sending.")));
        }
    } catch (const OwnerGone&) {
        // Leaves without the setSending(false) below, which would touch a composer that is gone.
        throw;
    } catch (...) {
        AppToast::error(this, std::current_exception());
    }
    setSending(false);
}

// Goes from loading to choosing to filling, and leaves the draft untouched if a step yields
// nothing. Each wait may last as long as a dialog stays open, so members are read only after
// whileAlive has returned.
QCoro::Task<> MessageComposer::_pickTemplate() {
    QCoro::Task<state::AsyncValue<std::vector<SmsTemplate>>> loading = loadedTemplates(m_container);
    const state::AsyncValue<std::vector<SmsTemplate>> templates = co_await whileAlive(this, std::move(loading));
    // Checked before value() is read, since a settled load may have failed.
    if (templates.hasError()) {
        AppToast::error(this, templates.error());
        co_return;
    }
    std::vector<SmsTemplate> active;
    for (const SmsTemplate& item : templates.value()) {
        if (item.isActive) {
            active.push_back(item);
        }
    }
    // Tells the agent why no dialog opens; a list holding nothing but inactive templates ends here
    // too.
    if (active.empty()) {
        AppToast::info(this, QStringLiteral("No active templates to choose from."));
        co_return;
    }
    QCoro::Task<std::optional<SmsTemplate>> pick = TemplatePickerDialog::pick(this, std::move(active));
    const std::optional<SmsTemplate> chosen = co_await whileAlive(this, std::move(pick));
    if (!chosen) {
        co_return;
    }
    // The company's name is asked for only when the template signs off with it.
    std::optional<QString> companyName;
    if (MergeFields::placeholderKeys(chosen->body).contains(QStringLiteral("company_name"))) {
        QCoro::Task<std::optional<QString>> reading = m_container.read(smsRepositoryProvider)->companyName();
        companyName = co_await whileAlive(this, std::move(reading));
    }
    // Replaces the whole draft. Setting the text fires textChanged, so the height, the counter and
    // the warning about unfilled fields are brought up to date from there.
    m_text->setPlainText(
        MergeFields::render(chosen->body, TemplateFill::values(m_contactName, m_contactNumber, companyName)));
    m_text->moveCursor(QTextCursor::End);
}

// Asks for the day, then the time, and stores the result only when both were given and the moment
// is still ahead. Cancelling either dialog keeps the time chosen earlier.
QCoro::Task<> MessageComposer::_pickSchedule() {
    const std::shared_ptr<DateTimePicker> picker = m_container.read(dateTimePickerProvider);
    Clock* clock = m_container.read(appClockProvider);
    // One reading serves the first day, the last day and the suggested time, so they agree even if
    // midnight passes while a dialog is open.
    const QDateTime now = clock->now().toLocalTime();
    QCoro::Task<std::optional<QDate>> pickDay = picker->pickDate(
        this, QStringLiteral("Send on"), now.date(), now.date(), now.addSecs(kScheduleWindowSeconds).date());
    const std::optional<QDate> day = co_await whileAlive(this, std::move(pickDay));
    if (!day) {
        co_return;
    }
    // Suggests an hour from now, cut to the minute: 14:20:45 gives 15:20.
    const QTime inAnHour = now.addSecs(3600).time();
    QCoro::Task<std::optional<QTime>> pickTime =
        picker->pickTime(this, QStringLiteral("Send at"), QTime(inAnHour.hour(), inAnHour.minute()));
    const std::optional<QTime> time = co_await whileAlive(this, std::move(pickTime));
    if (!time) {
        co_return;
    }
    const QDateTime chosen(*day, QTime(time->hour(), time->minute()), Qt::LocalTime);
    // The clock is read again because the dialogs may have been open for a while. The chosen time
    // has no seconds, so picking 14:20 at 14:20:45 is already refused.
    if (chosen < clock->now()) {
        AppToast::warning(this, QStringLiteral("That time has already passed."));
        co_return;
    }
    // Nothing is sent yet: the time is kept and shown, and _send passes it along with the message.
    setScheduledFor(chosen);
}

}  // namespace zelmo
