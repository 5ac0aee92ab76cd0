/*
 * Lays out the SMS page from two inputs, the window width and the selected thread id. Choosing a
 * conversation or going back only writes the selection provider, and typing in the search box only
 * writes the search provider. Listeners set up in the constructor react: render() picks the
 * visible page and builds, keeps or drops the conversation pane, while showThreads() hands the
 * list result to both lists and the open pane. Dialogs and lookups run as coroutines whose waits
 * are tied to the screen, because they use its members afterwards.
 */
#include "features/sms/presentation/sms_center_screen.h"

#include "core/notifications/action_reporter.h"
#include "core/utils/async/while_alive.h"
#include "features/auth/application/signed_in_user.h"
#include "features/sms/application/sms_providers.h"
#include "features/sms/application/sms_thread_mark_read.h"
#include "features/sms/presentation/conversation_pane.h"
#include "features/sms/presentation/message_search_page.h"
#include "features/sms/presentation/mobile_messages.h"
#include "features/sms/presentation/new_message_dialog.h"
#include "features/sms/presentation/thread_list.h"
#include "shared/providers/mobile_navigation_provider.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/breakpoints.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/page_body.h"
#include "shared/widgets/page_header.h"
#include "shared/widgets/section_card.h"
#include "shared/widgets/window_width_watcher.h"

#include "routing/router.h"
#include "state/provider_container.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedLayout>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace zelmo {
namespace {

// Both arguments are taken by value because the coroutine outlives the provider callback that
// starts it; its frame then owns the repository pointer and the search text until the read ends.
QCoro::Task<std::vector<SmsThread>> loadThreads(std::shared_ptr<SmsRepository> repository, QString search) {
    QCoro::Task<std::vector<SmsThread>> read = repository->threads(search);
    co_return co_await std::move(read);
}

// Makes an empty host for a conversation pane. The layout must exist from the start, since
// showPane() adds to holder->layout() without a check.
QWidget* holder() {
    auto* widget = new QWidget;
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    return widget;
}

}  // namespace

const state::NotifierProvider<ValueNotifier<std::optional<QString>>> SmsCenterScreen::_selectedThreadProvider{
    "smsSelectedThread", ValueNotifier<std::optional<QString>>::starting(std::nullopt)};

const state::NotifierProvider<ValueNotifier<QString>> SmsCenterScreen::_threadSearchProvider{
    "smsThreadSearch", ValueNotifier<QString>::starting(QString())};

const state::FutureProvider<std::vector<SmsThread>> SmsCenterScreen::_filteredThreadsProvider{
    "smsFilteredThreads", [](state::Ref& ref) {
        // The value is not used here; watching it makes the list depend on the signed-in user, so
        // a change of user reads the conversations again.
        ref.watch(signedInUserProvider);
        return loadThreads(ref.watch(smsRepositoryProvider), ref.watch(_threadSearchProvider));
    }};

// Members are initialised in the order of their declaration, not of this list: m_container must
// stay declared before the widgets that read from it, and m_threadList before m_listCard, which
// wraps it.
SmsCenterScreen::SmsCenterScreen(state::ProviderContainer& container, routing::Router& router, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_newMessage(PageHeader::actionButton(MaterialIcons::icon(u"add_comment", AppColors::onColor()),
                                            QStringLiteral("New Message"), false)),
      m_refresh(PageHeader::actionButton(MaterialIcons::icon(u"refresh", AppColors::brand()),
                                         QStringLiteral("Refresh"), true)),
      m_threadList(new ThreadList(*container.read(uiClockProvider), container.read(_threadSearchProvider))),
      m_listCard(new SectionCard(m_threadList, QMargins(0, 0, 0, 0), std::nullopt, {}, true)),
      m_right(new QStackedWidget),
      m_pickCard(
          new SectionCard(new EmptyState(MaterialIcons::icon(u"forum", AppColors::brand()),
                                         QStringLiteral("Pick a conversation"),
                                         QStringLiteral("Or start a new one -- every number in the system is one "
                                                        "click from a message.")),
                          QMargins(16, 16, 16, 16), std::nullopt, {}, true)),
      m_paneCard(holder()),
      m_desktop(new QWidget),
      m_mobile(new MobileMessages(*container.read(uiClockProvider))),
      m_solo(holder()),
      m_pages(new QStackedLayout) {
    // The returned task is dropped on purpose: a QCoro task starts at once and runs on without its
    // handle.
    connect(m_newMessage, &QPushButton::clicked, this, [this] { _newMessage(); });
    connect(m_refresh, &QPushButton::clicked, this, &SmsCenterScreen::reloadThreads);
    auto* header = new PageHeader(QStringLiteral("SMS Center"), QStringLiteral("Conversations on your numbers"),
                                  {m_newMessage, m_refresh});

    // No reload is needed here: _filteredThreadsProvider watches the search text, so setting it
    // starts a new read.
    connect(m_threadList, &ThreadList::searchChanged, this,
            [this](const QString& text) { m_container.notifier(_threadSearchProvider).set(text); });
    connect(m_threadList, &ThreadList::threadClicked, this, &SmsCenterScreen::selectThread);
    connect(m_threadList, &ThreadList::retryRequested, this, &SmsCenterScreen::reloadThreads);
    connect(m_mobile, &MobileMessages::threadClicked, this, &SmsCenterScreen::selectThread);
    connect(m_mobile, &MobileMessages::retryRequested, this, &SmsCenterScreen::reloadThreads);
    connect(m_mobile, &MobileMessages::newMessageRequested, this, [this] { _newMessage(); });
    connect(m_mobile, &MobileMessages::searchRequested, this, &SmsCenterScreen::openSearch);

    m_right->addWidget(m_pickCard);
    m_right->addWidget(m_paneCard);
    auto* row = new QWidget;
    row->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(16);
    rowLayout->addWidget(m_listCard);
    rowLayout->addWidget(m_right, 1);
    auto* body = new PageBody({header, row}, false);
    auto* desktopLayout = new QVBoxLayout(m_desktop);
    desktopLayout->setContentsMargins(0, 0, 0, 0);
    desktopLayout->addWidget(body);

    m_pages->addWidget(m_desktop);
    m_pages->addWidget(m_mobile);
    m_pages->addWidget(m_solo);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(m_pages);

    // The width is that of the window, not of this widget. Each report is stored first, because
    // render() also runs on selection changes and then needs the last known width.
    new WindowWidthWatcher(this, [this](int width) {
        m_width = width;
        render();
    });
    m_threads = container.listen(
        _filteredThreadsProvider, [this](const state::AsyncValue<std::vector<SmsThread>>&) { showThreads(); }, true);
    m_selected = container.listen(
        _selectedThreadProvider, [this](const std::optional<QString>&) { render(); }, true);

    // "/sms?to=": once per screen, after the first frame, with the number exactly as it came.
    const std::optional<QString> to = router.currentLocation().queryParameter(QStringLiteral("to"));
    if (to && !to->isEmpty()) {
        // The number is copied into the lambda because the local optional is gone when the timer
        // fires. With the screen as context object, Qt drops the call if the screen is destroyed
        // first.
        QTimer::singleShot(0, this, [this, number = *to] { _openFor(number); });
    }
}

// Only marks the list as stale; the new result reaches the widgets through the listener that calls
// showThreads().
void SmsCenterScreen::reloadThreads() { m_container.invalidate(_filteredThreadsProvider); }

std::optional<QString> SmsCenterScreen::selectedId() const { return m_container.read(_selectedThreadProvider); }

QWidget* SmsCenterScreen::currentPage() const { return m_pages->currentWidget(); }

ConversationPane* SmsCenterScreen::conversation() const { return m_pane; }

MessageSearchPage* SmsCenterScreen::searchPage() const { return m_search; }

void SmsCenterScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The search page lies over the screen as a plain child outside the layouts, so nothing else
    // would resize it.
    if (m_search) {
        m_search->setGeometry(rect());
    }
}

// Brings the whole page in line with the width and the selection, and can be called at any time.
// With the limits of 600 and 900 pixels, a width of 700 gives the desktop page with the list
// alone, or m_solo once a thread is selected; 1000 gives list and pane side by side; 500 gives the
// mobile list, or m_solo with the navigation hidden.
void SmsCenterScreen::render() {
    if (m_width <= 0) {
        return;  // not in a window yet: the width watcher renders once it is
    }
    const int width = m_width;
    const bool phone = Breakpoints::isPhone(width);
    const bool narrow = !Breakpoints::isWide(width);
    const std::optional<QString> selected = selectedId();

    const bool hideNavigation = phone && selected.has_value();
    // Writes only on a difference, and only after control returns to the event loop: render() may
    // itself be running inside a provider's notification, where changing another provider would
    // nest the updates.
    if (hideNavigation != m_container.read(mobileNavigationHiddenProvider)) {
        QTimer::singleShot(0, this, [this, hideNavigation] {
            m_container.notifier(mobileNavigationHiddenProvider).set(hideNavigation);
        });
    }

    m_threadList->setSelectedId(selected);
    const bool wide = !narrow;
    QWidget* paneHolder = !selected ? nullptr : narrow ? m_solo : m_paneCard;
    if (paneHolder) {
        showPane(*selected, paneHolder);
    } else {
        dropPane();
    }
    // This test comes before the phone test because a phone width is narrow too: with a thread
    // selected it must show the conversation, not the mobile list.
    if (narrow && selected) {
        m_pages->setCurrentWidget(m_solo);
    } else if (phone) {
        m_pages->setCurrentWidget(m_mobile);
    } else {
        m_pages->setCurrentWidget(m_desktop);
        if (wide) {
            m_listCard->setFixedWidth(kListWidth);
        } else {
            // setFixedWidth() sets both the minimum and the maximum. Both are released here, or a
            // window shrunk from wide would keep the list at 320 pixels.
            m_listCard->setMinimumWidth(0);
            m_listCard->setMaximumWidth(QWIDGETSIZE_MAX);
        }
        m_right->setVisible(wide);
        m_right->setCurrentWidget(selected ? m_paneCard : m_pickCard);
    }
    if (m_search) {
        // Switching pages raises the page; the search stays on top until its Back.
        m_search->raise();
    }
}

// Clears the pointers at once although the widgets die later, so that showPane() can build a
// successor and showThreads() no longer reaches the old pane. Deleting the outer widget also
// deletes a pane inside a card. Does nothing harmful when no pane is open.
void SmsCenterScreen::dropPane() {
    if (m_paneOuter) {
        // Later: the pane may be the one whose back button asked for this.
        m_paneOuter->hide();
        m_paneOuter->deleteLater();
    }
    m_pane = nullptr;
    m_paneOuter = nullptr;
    m_paneHolder = nullptr;
}

void SmsCenterScreen::showPane(const QString& threadId, QWidget* holder) {
    // render() runs on every width report, so an unchanged thread and holder must keep the
    // existing pane and whatever state it has. Going from 1000 to 800 pixels changes the holder
    // from m_paneCard to m_solo and therefore builds a new pane.
    if (m_pane && m_pane->threadId() == threadId && m_paneHolder == holder) {
        return;
    }
    dropPane();
    // Alone on the page it leads with a back arrow; beside the list it sits in a card.
    const bool alone = holder == m_solo;
    // Stays empty beside the list, where choosing another thread replaces the pane and no way back
    // is needed.
    std::function<void()> back;
    if (alone) {
        back = [this] { clearSelection(); };
    }
    m_pane = new ConversationPane(m_container, threadId, back);
    // The pane receives the provider's address, which stays valid because the provider is a static
    // member.
    m_pane->setListsToReRead({&_filteredThreadsProvider});
    // The thread id is captured per pane, so a report always marks the thread that pane was built
    // for, even if the selection has moved on.
    connect(m_pane, &ConversationPane::shownThrough, this,
            [this, threadId](const QString& messageId) { markRead(threadId, messageId); });
    // The list may have loaded long before this pane existed, so it gets the current result now
    // instead of waiting for the next change.
    m_pane->setThreads(m_container.read(_filteredThreadsProvider));
    m_paneOuter =
        alone ? static_cast<QWidget*>(m_pane) : new SectionCard(m_pane, QMargins(0, 0, 0, 0), std::nullopt, {}, true);
    m_paneHolder = holder;
    holder->layout()->addWidget(m_paneOuter);
}

// Passes on the whole AsyncValue rather than just its list, so the widgets can tell loading and
// failure from an empty result.
void SmsCenterScreen::showThreads() {
    const state::AsyncValue<std::vector<SmsThread>> threads = m_container.read(_filteredThreadsProvider);
    m_threadList->setThreads(threads);
    m_mobile->setThreads(threads);
    if (m_pane) {
        m_pane->setThreads(threads);
    }
}

void SmsCenterScreen::selectThread(const SmsThread& thread) {
    // The conversation reports read what it has shown (ConversationPane::shownThrough).
    m_container.notifier(_selectedThreadProvider).set(thread.id);
}

// The ids are taken by value because the signal's string reference need not outlive the first
// suspension.
QCoro::Task<> SmsCenterScreen::markRead(QString threadId, QString shownThrough) {
    // A conversation left unmarked is marked again when next shown: a failure is only logged.
    const auto job = startSessionJob<SmsThreadMarkRead>(m_container, ActionReporter(nullptr), std::move(threadId),
                                                         std::move(shownThrough),
                                                         std::vector<const state::ProviderBase*>{&_filteredThreadsProvider});
    co_await whileAlive(this, job->result());
}

// Reached from the pane's own back button: the selection listener runs render(), which calls
// dropPane() while the pane may still be handling the click.
void SmsCenterScreen::clearSelection() { m_container.notifier(_selectedThreadProvider).set(std::nullopt); }

void SmsCenterScreen::openSearch() {
    if (m_search) {
        return;
    }
    // The page starts from the conversations loaded at this moment, or from an empty list when
    // there is no value yet.
    const std::vector<SmsThread> loaded =
        m_container.read(_filteredThreadsProvider).valueOrNull().value_or(std::vector<SmsThread>{});
    m_search = new MessageSearchPage(loaded, *m_container.read(uiClockProvider), this);
    connect(m_search, &MessageSearchPage::threadClicked, this, &SmsCenterScreen::selectThread);
    connect(m_search, &MessageSearchPage::closed, this, [this] {
        if (m_search) {
            m_search->hide();
            m_search->deleteLater();
            // Cleared right away, since deleteLater() leaves the object alive until the event loop
            // runs and openSearch() would otherwise refuse to open a new page.
            m_search = nullptr;
        }
    });
    m_search->setGeometry(rect());
    m_search->show();
    m_search->raise();
}

QCoro::Task<> SmsCenterScreen::_newMessage() {
    QCoro::Task<std::optional<bool>> dialog = NewMessageDialog::show(this, m_container);
    const std::optional<bool> sent = co_await whileAlive(this, std::move(dialog));
    // Both false (cancelled) and no answer (closed another way) count as not sent, so the list is
    // read again only after a message went out.
    if (sent.value_or(false)) {
        reloadThreads();
    }
}

// Selects the conversation with the number if the repository finds one, and otherwise opens the
// dialog filled in with it. The number is a by-value parameter because it is needed again after
// the lookup has suspended.
QCoro::Task<> SmsCenterScreen::_openFor(QString number) {
    const std::shared_ptr<SmsRepository> repository = m_container.read(smsRepositoryProvider);
    QCoro::Task<std::optional<SmsThread>> lookup = repository->threadForNumber(number);
    const std::optional<SmsThread> thread = co_await whileAlive(this, std::move(lookup));
    if (thread) {
        m_container.notifier(_selectedThreadProvider).set(thread->id);
        co_return;
    }
    QCoro::Task<std::optional<bool>> dialog = NewMessageDialog::show(this, m_container, number);
    const std::optional<bool> sent = co_await whileAlive(this, std::move(dialog));
    if (sent.value_or(false)) {
        reloadThreads();
    }
}

}  // namespace zelmo
