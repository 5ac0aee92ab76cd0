/*
 * Builds one conversation's screen and keeps it in step with two feeds: the thread list handed to
 * setThreads, and the pane's own subscription to the thread's messages, which ends in
 * showMessages. m_followNewest ties the parts together: the scroll bar handlers keep it current,
 * showMessages preserves it across new data, and reportShown needs it before it announces messages
 * as seen. Presses on bubbles come back as delegate signals and start the _delete and _retry
 * coroutines, which run a job and turn its outcome into a toast.
 */
#include "features/sms/presentation/conversation_pane.h"

#include "core/notifications/action_reporter.h"
#include "core/notifications/app_toast.h"
#include "core/utils/async/while_alive.h"
#include "core/utils/phone/phone.h"
#include "features/sms/application/sms_message_delete.h"
#include "features/sms/application/sms_message_retry.h"
#include "features/sms/application/sms_providers.h"
#include "features/sms/presentation/bubble_delegate.h"
#include "features/sms/presentation/list_states.h"
#include "features/sms/presentation/message_composer.h"
#include "features/sms/presentation/message_list_model.h"
#include "features/sms/presentation/painted_list_view.h"
#include "features/sms/presentation/thread_list_model.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/app_pill.h"
#include "shared/widgets/divider_line.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/shell/confirm_dialog.h"
#include "shared/widgets/typography.h"

#include "state/provider_container.h"

#include <QHBoxLayout>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace zelmo {

// The delegate is given a reference to *m_model, so the model has to be declared, and thereby
// constructed, before it. m_messages is the last member, so it is the first to be destroyed, while
// the widgets its callback uses still exist.
ConversationPane::ConversationPane(state::ProviderContainer& container, QString threadId, std::function<void()> onBack,
                                   QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_threadId(std::move(threadId)),
      m_title(new PlainLabel),
      m_subtitle(new PlainLabel),
      m_optedOut(new AppPill(QStringLiteral("Opted out"), AppColors::warning(),
                             MaterialIcons::icon(u"block", AppColors::warning()), true)),
      m_view(new PaintedListView(QStringLiteral("Messages"))),
      m_model(new MessageListModel(this)),
      m_delegate(new BubbleDelegate(*m_model, this)),
      m_states(
          new ListStates(ListStates::centredSpinner(container.read(uiClockProvider)),
                         new EmptyState(MaterialIcons::icon(u"chat_bubble_outline", AppColors::brand()),
                                        QStringLiteral("No messages yet"), QStringLiteral("Send the first one below.")),
                         m_view, [this] { m_container.invalidate(threadMessagesProvider(m_threadId)); })),
      m_composer(new MessageComposer(container, std::nullopt, std::nullopt, false)) {
    auto* header = new QHBoxLayout;
    // The back button is 40 pixels wide around a 22 pixel icon, so with it the left margin drops
    // from 16 to 8.
    header->setContentsMargins(onBack ? 8 : 16, 10, 16, 10);
    header->setSpacing(8);
    if (onBack) {
        m_back = new QPushButton(MaterialIcons::icon(u"arrow_back", palette().text().color()), QString());
        m_back->setToolTip(QStringLiteral("Back"));
        m_back->setAccessibleName(QStringLiteral("Back"));
        m_back->setFlat(true);
        m_back->setIconSize(QSize(22, 22));
        m_back->setFixedSize(40, 40);
        connect(m_back, &QPushButton::clicked, this, [onBack] { onBack(); });
        header->addWidget(m_back);
    }
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    m_title->setFont(Typography::title());
    m_subtitle->setFont(Typography::caption());
    Typography::setMuted(m_subtitle);
    titles->addWidget(m_title);
    titles->addWidget(m_subtitle);
    header->addLayout(titles, 1);
    header->addWidget(m_optedOut, 0, Qt::AlignVCenter);
    m_optedOut->hide();

    m_view->setModel(m_model);
    m_view->setItemDelegate(m_delegate);
    m_view->setResizeMode(QListView::Adjust);
    // The tasks returned by _delete and _retry are dropped here; the coroutines run on without
    // them and deal with failures themselves.
    connect(m_delegate, &BubbleDelegate::deleteRequested, this, [this](const QString& id) { _delete(id); });
    connect(m_delegate, &BubbleDelegate::retryRequested, this, [this](const QString& id) { _retry(id); });
    connect(m_delegate, &BubbleDelegate::bodyPressed, this, &ConversationPane::openBody);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(header);
    column->addWidget(new DividerLine);
    column->addWidget(m_states, 1);
    column->addWidget(new DividerLine);
    column->addWidget(m_composer);

    // Rows get their heights only as the view lays them out, after the list arrived: each growth of the
    // range moves the view down again while it follows the newest message.
    QScrollBar* scroll = m_view->verticalScrollBar();
    // setValue moves the bar, so the handler below runs as well, confirms the following state at
    // the new maximum and tries the read report again.
    connect(scroll, &QScrollBar::rangeChanged, this, [this, scroll](int, int maximum) {
        if (m_followNewest) {
            scroll->setValue(maximum);
        }
    });
    // Within 4 of the end still counts as following: with a maximum of 1000, 996 follows and 995
    // does not. Scrolling back down therefore resumes following without any other call.
    connect(scroll, &QScrollBar::valueChanged, this, [this, scroll](int value) {
        m_followNewest = value >= scroll->maximum() - 4;
        reportShown();
    });

    // Subscribed last, so that showMessages finds the model, the view and the scroll handlers
    // connected.
    m_messages = container.listen(
        threadMessagesProvider(m_threadId),
        [this](const state::AsyncValue<std::vector<SmsMessage>>& messages) { showMessages(messages); }, true);
}

void ConversationPane::setThreads(const state::AsyncValue<std::vector<SmsThread>>& threads) {
    if (threads.isLoading()) {
        // Reading again (after every backend change) keeps the numbers: a reply typed meanwhile still
        // has somewhere to go.
        return;
    }
    // Cleared first, so that a failed list and a list without this thread end the same way: no
    // title data, no pill and a composer without numbers.
    m_thread.reset();
    if (threads.hasValue()) {
        const auto& list = threads.value();
        const auto found =
            std::find_if(list.begin(), list.end(), [this](const SmsThread& t) { return t.id == m_threadId; });
        if (found != list.end()) {
            // Copied, because the list belongs to the caller and reportShown reads the thread long
            // after this call.
            m_thread = *found;
        }
    }
    if (m_thread) {
        m_title->setText(ThreadListModel::titleOf(*m_thread));
        m_subtitle->setText(Phone::format(m_thread->contactNumber) + QStringLiteral("  via  ") +
                            Phone::format(m_thread->ourNumber));
    } else {
        m_title->setText(Phone::format(QString()));
        m_subtitle->clear();
    }
    m_subtitle->setVisible(m_thread.has_value());
    m_optedOut->setVisible(m_thread && m_thread->optedOut);
    // Hands over numbers and names but leaves the draft alone, so a thread list that arrives while
    // the agent types does not disturb the text.
    m_composer->setConversation(m_thread ? std::optional(m_thread->contactNumber) : std::nullopt,
                                m_thread ? std::optional(m_thread->ourNumber) : std::nullopt,
                                m_thread && m_thread->optedOut, m_thread ? m_thread->contactName : std::nullopt);
    // The unread count may arrive after the messages it counts, so the report is tried from this
    // side too.
    reportShown();
}

// A value is tested before an error, so a state that carries both shows its rows.
void ConversationPane::showMessages(const state::AsyncValue<std::vector<SmsMessage>>& messages) {
    if (messages.hasValue()) {
        // Read before the model changes: applying rows can move the scroll bar, whose handler
        // would overwrite m_followNewest. The first rows after a start or a failure follow in any
        // case, even if the user had scrolled up before the failure.
        const bool follow = m_followNewest || !m_states->hasShownRows();
        m_model->apply(messages.value());
        m_states->showRows(messages.value().empty());
        // Puts back what the scroll handler may have changed during apply, before later range
        // changes consult it.
        m_followNewest = follow;
        if (follow) {
            m_view->scrollToBottom();
        }
        // Called directly because scrollToBottom gives no valueChanged when the bar is already at
        // its end, as with a list shorter than the view. It must come after showRows, which makes
        // hasShownRows true.
        reportShown();
    } else if (messages.hasError()) {
        m_states->showError(messages.error());
    } else {
        m_states->showLoading();
    }
}

// Emits when the thread is known and has unread messages, rows are shown, and the view is at the
// newest one. Callers may run it as often as they like, since any unmet condition makes it do
// nothing.
void ConversationPane::reportShown() {
    if (!m_thread || m_thread->unreadCount <= 0 || !m_followNewest || !m_states->hasShownRows() ||
        m_model->messages().empty()) {
        return;
    }
    const QString& newest = m_model->messages().back().id;
    if (newest != m_reportedThrough) {
        // Remembered before the emit, so a slot that leads back here finds the id already
        // reported. Ten scroll steps at the end with the same newest message give one signal; a
        // newer message gives another.
        m_reportedThrough = newest;
        emit shownThrough(newest);
    }
}

// Keeps at most one body open. The persistent index follows its row when others are inserted above
// it and turns invalid when the row is removed, in which case there is nothing to close.
void ConversationPane::openBody(const QModelIndex& index) {
    if (m_openBody.isValid()) {
        m_view->closePersistentEditor(m_openBody);
    }
    m_openBody = index;
    m_view->openPersistentEditor(index);
}

// The id is taken by value because the coroutine outlives the signal that started it; a reference
// would dangle after the first co_await.
QCoro::Task<> ConversationPane::_delete(QString messageId) {
    QCoro::Task<bool> ask = ConfirmDialog::confirm(
        QStringLiteral("Delete message?"),
        QStringLiteral("This removes the message from SMS Center and SMS History. This action cannot be undone."),
        QStringLiteral("Delete"), this);
    const bool confirmed = co_await whileAlive(this, std::move(ask));
    if (!confirmed) {
        co_return;
    }
    try {
        const auto job = startSessionJob<SmsMessageDelete>(m_container, ActionReporter(this), std::move(messageId), m_lists);
        co_await whileAlive(this, job->result());
        AppToast::success(this, QStringLiteral("Message deleted."));
    } catch (const OwnerGone&) {
        // Passed on ahead of the catch-all, which would otherwise show a toast on a pane that no
        // longer exists.
        throw;
    } catch (...) {
        AppToast::error(this, std::current_exception());
    }
}

// Looks the message up by id at the moment of the press; if the list has dropped it since it was
// painted, nothing happens.
QCoro::Task<> ConversationPane::_retry(QString messageId) {
    const auto& messages = m_model->messages();
    const auto found =
        std::find_if(messages.begin(), messages.end(), [&](const SmsMessage& m) { return m.id == messageId; });
    if (found == messages.end()) {
        co_return;
    }
    try {
        // found points into the model's vector, which showMessages may refill during the wait, so
        // it is not touched after the co_await.
        const auto job = startSessionJob<SmsMessageRetry>(m_container, ActionReporter(this), *found,
                                                          std::vector<const state::ProviderBase*>{});
        const SendResult result = co_await whileAlive(this, job->result());
        // A job can end without an exception and still have sent nothing; that case gets a
        // warning, while a thrown failure gets the error toast below.
        if (result.sent < 1) {
            AppToast::warning(this, QStringLiteral("Still could not send. Check the number."));
        } else {
            AppToast::success(this, QStringLiteral("Message resent."));
        }
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        AppToast::error(this, std::current_exception());
    }
}

}  // namespace zelmo
