#pragma once

#include "features/sms/domain/sms_message.h"
#include "features/sms/domain/sms_thread.h"

#include "state/async_value.h"
#include "state/provider_subscription.h"

#include <QCoroTask>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QListView;
class QPushButton;

namespace zelmo {

namespace state {
class ProviderBase;
class ProviderContainer;
}
class AppPill;
class BubbleDelegate;
class ListStates;
class MessageComposer;
class MessageListModel;

// One conversation: who it is with and on which number, its live messages as bubbles (oldest at the
// top, the newest next to the reply box) and the reply box. Deleting and re-sending act on one
// message each. The view stays at the newest message, also while its rows are first laid out, until
// the user scrolls away; and an unread conversation reports read only what has been on screen.
class ConversationPane : public QWidget {
    Q_OBJECT
public:
    // With `onBack`, a back arrow leads the header.
    ConversationPane(state::ProviderContainer& container, QString threadId, std::function<void()> onBack = {},
                     QWidget* parent = nullptr);

    // The conversations the screen holds now; the pane's conversation is looked up among them (none
    // when they failed, or are filtered so that it is missing). While they load again the pane keeps
    // what it knew.
    void setThreads(const state::AsyncValue<std::vector<SmsThread>>& threads);

    // What a deleted message makes stale beyond the pane (the conversation list's preview), read again
    // after the delete even when the pane is gone by then.
    void setListsToReRead(std::vector<const state::ProviderBase*> lists) { m_lists = std::move(lists); }

    QCoro::Task<> _delete(QString messageId);
    QCoro::Task<> _retry(QString messageId);

    const QString& threadId() const { return m_threadId; }
    // Whether the view follows the newest message (it does until the user scrolls up).
    bool followsNewest() const { return m_followNewest; }

signals:
    // The conversation has unread messages and the user has seen everything up to the message with
    // this id, the newest one shown.
    void shownThrough(const QString& messageId);

public:
    QPushButton* backButton() const { return m_back; }
    QLabel* titleLabel() const { return m_title; }
    QLabel* subtitleLabel() const { return m_subtitle; }
    AppPill* optedOutPill() const { return m_optedOut; }
    QListView* messageView() const { return m_view; }
    MessageListModel* model() const { return m_model; }
    BubbleDelegate* delegate() const { return m_delegate; }
    MessageComposer* composer() const { return m_composer; }

private:
    void showMessages(const state::AsyncValue<std::vector<SmsMessage>>& messages);
    void openBody(const QModelIndex& index);
    void reportShown();

    state::ProviderContainer& m_container;
    std::vector<const state::ProviderBase*> m_lists;
    QString m_threadId;
    std::optional<SmsThread> m_thread;
    QPushButton* m_back = nullptr;
    QLabel* m_title;
    QLabel* m_subtitle;
    AppPill* m_optedOut;
    QListView* m_view;
    MessageListModel* m_model;
    BubbleDelegate* m_delegate;
    ListStates* m_states;
    MessageComposer* m_composer;
    QPersistentModelIndex m_openBody;
    bool m_followNewest = true;
    QString m_reportedThrough;
    state::ProviderSubscription m_messages;
};

}  // namespace zelmo
