#pragma once

#include "features/sms/domain/sms_thread.h"
#include "shared/providers/value_notifier.h"

#include "state/future_provider.h"
#include "state/notifier_provider.h"
#include "state/provider_subscription.h"

#include <QCoroTask>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QPushButton;
class QStackedLayout;
class QStackedWidget;

namespace zelmo {

namespace routing {
class Router;
}
namespace state {
class ProviderContainer;
}
class ConversationPane;
class MessageSearchPage;
class MobileMessages;
class SectionCard;
class ThreadList;

// "/sms": two-way text conversations on the company's numbers. From 900 pixels of window width the
// list and the open conversation sit side by side; from 600 the list or the conversation fills the
// page; below, a phone-style list with a search page and "Start chat". "/sms?to=<number>" opens the
// newest conversation with that number, or a new message to it.
class SmsCenterScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kListWidth = 320;

    // Kept for the whole run, so the selection and the search survive leaving the page.
    static const state::NotifierProvider<ValueNotifier<std::optional<QString>>> _selectedThreadProvider;
    static const state::NotifierProvider<ValueNotifier<QString>> _threadSearchProvider;
    // The conversations for the search text; reads again after every backend change.
    static const state::FutureProvider<std::vector<SmsThread>> _filteredThreadsProvider;

    SmsCenterScreen(state::ProviderContainer& container, routing::Router& router, QWidget* parent = nullptr);

    QCoro::Task<> _newMessage();
    QCoro::Task<> _openFor(QString number);
    // What tapping a conversation does: select it, and clear its unread count when it has one.
    void selectThread(const SmsThread& thread);
    void clearSelection();
    void openSearch();

    ThreadList* threadList() const { return m_threadList; }
    MobileMessages* mobileMessages() const { return m_mobile; }
    ConversationPane* conversation() const;
    MessageSearchPage* searchPage() const;
    QWidget* pickConversationCard() const { return m_pickCard; }
    QWidget* desktopPage() const { return m_desktop; }
    QWidget* conversationPage() const { return m_solo; }
    QWidget* currentPage() const;
    QPushButton* newMessageButton() const { return m_newMessage; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void render();
    void showThreads();
    void showPane(const QString& threadId, QWidget* holder);
    void dropPane();
    void reloadThreads();
    std::optional<QString> selectedId() const;
    QCoro::Task<> markRead(QString threadId, QString shownThrough);

    state::ProviderContainer& m_container;
    int m_width = 0;
    QPushButton* m_newMessage;
    QPushButton* m_refresh;
    ThreadList* m_threadList;
    SectionCard* m_listCard;
    QStackedWidget* m_right;
    QWidget* m_pickCard;
    QWidget* m_paneCard;
    QWidget* m_desktop;
    MobileMessages* m_mobile;
    QWidget* m_solo;
    QStackedLayout* m_pages;
    QPointer<ConversationPane> m_pane;
    QPointer<QWidget> m_paneOuter;  // the pane, or the card around it
    QWidget* m_paneHolder = nullptr;
    QPointer<MessageSearchPage> m_search;
    state::ProviderSubscription m_threads;
    state::ProviderSubscription m_selected;
};

}  // namespace zelmo
