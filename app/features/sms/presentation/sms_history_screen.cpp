/*
 * Shows the message log under a header, summary tiles, a search field and a filter switch, and
 * runs the actions picked in a message's detail. The controls write to the shared providers rather
 * than to the table: a changed choice makes the list provider load again, and its listener passes
 * the result through present(), which fills the table and then the tiles. The signed-in user
 * decides which header and table exist, so that watch has to deliver before the list's listener
 * touches the table. The actions are coroutines tied to the screen's life by whileAlive.
 */
#include "features/sms/presentation/sms_history_screen.h"

#include "core/notifications/action_reporter.h"
#include "core/notifications/app_toast.h"
#include "core/utils/async/dialog_answer.h"
#include "core/utils/async/while_alive.h"
#include "features/auth/application/signed_in_user.h"
#include "features/auth/application/signed_in_user_watch.h"
#include "features/sms/application/sms_message_delete.h"
#include "features/sms/application/sms_message_retry.h"
#include "features/sms/application/sms_providers.h"
#include "features/sms/application/sms_scheduled_cancel.h"
#include "features/sms/presentation/sms_history_detail_dialog.h"
#include "features/sms/presentation/sms_history_providers.h"
#include "features/sms/presentation/sms_history_summary.h"
#include "features/sms/presentation/sms_history_table.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/confirmed_delete.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/page_body.h"
#include "shared/widgets/page_header.h"
#include "shared/widgets/search_binding.h"
#include "shared/widgets/section_card.h"
#include "shared/widgets/segmented_switch.h"
#include "shared/widgets/stat_card_row.h"
#include "shared/widgets/table_states.h"
#include "shared/widgets/text_field.h"
#include "shared/widgets/widget_slot.h"
#include "shared/widgets/wrap_layout.h"

#include "state/provider_container.h"

#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace zelmo {
namespace {

using Action = SmsHistoryDetailDialog::Action;

constexpr int kSearchWidth = 300;

TextField* makeSearchField() {
    auto* field = new TextField(TextField::Options::search(QStringLiteral("Search number or message text")));
    field->setFixedWidth(kSearchWidth);
    return field;
}

// The labels follow the order of kSmsHistoryFilters, so an index in the switch is also an index in
// that array; the indexRequested handler and indexOf() both count on it.
QStringList filterLabels() {
    QStringList labels;
    for (const SmsHistoryFilter filter : kSmsHistoryFilters) {
        labels.append(smsHistoryFilterLabel(filter));
    }
    return labels;
}

// The distance from the array's start, so 0 for its first filter. A filter the array lacks would
// give the array's size, one past the last segment.
int indexOf(SmsHistoryFilter filter) {
    return int(std::find(kSmsHistoryFilters.begin(), kSmsHistoryFilters.end(), filter) - kSmsHistoryFilters.begin());
}

}  // namespace

SmsHistoryScreen::SmsHistoryScreen(state::ProviderContainer& container, routing::Router& router, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_clock(*container.read(uiClockProvider)),
      m_headerSlot(new QWidget),
      m_search(makeSearchField()),
      m_filters(new SegmentedSwitch(filterLabels())),
      m_summarySlot(new QWidget),
      m_tableSlot(new QWidget),
      m_numberMenu(container, router, this) {
    m_shownMessages = ShownResult<std::vector<SmsMessage>, MessagesQuery>([&container] {
        return MessagesQuery(container.read(smsHistoryFilterProvider), container.read(smsHistorySearchProvider));
    });
    // The slots hold fixed places in the page, so the header, tiles and table can be swapped later
    // without building the body again.
    WidgetSlot::layoutOf(m_headerSlot);
    WidgetSlot::layoutOf(m_summarySlot);
    WidgetSlot::layoutOf(m_tableSlot);
    auto* filterBar = new QWidget;
    auto* wrap = new WrapLayout(12, filterBar);
    wrap->setContentsMargins(0, 0, 0, 0);
    wrap->addWidget(m_search);
    wrap->addWidget(m_filters);
    auto* card = new SectionCard(m_tableSlot, QMargins(0, 0, 0, 0), std::nullopt, {}, true);
    m_body = new PageBody({m_headerSlot, m_summarySlot, filterBar, card}, false, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_body);
    m_summarySlot->hide();

    m_searchSubscription = SearchBinding::bind(m_search, container, smsHistorySearchProvider);
    connect(m_filters, &SegmentedSwitch::indexRequested, this, [this](int index) {
        if (index >= 0 && index < int(kSmsHistoryFilters.size())) {
            m_container.notifier(smsHistoryFilterProvider).set(kSmsHistoryFilters[std::size_t(index)]);
        }
    });
    // The switch is set from the provider's value, so it also follows a filter set elsewhere or
    // kept from an earlier visit.
    m_filterSubscription = container.listen(
        smsHistoryFilterProvider, [this](SmsHistoryFilter filter) { m_filters->setCurrentIndex(indexOf(filter)); }, true);
    m_profileSubscription = SignedInUserWatch::listen(
        container, [this] { m_shownMessages.forget(); },
        [this](const std::optional<SignedInUser>& user) {
            m_user = user;
            showView();
        });
    // This has to come after the profile watch: the callback dereferences m_table, which stays
    // null until showView() has made one.
    m_messagesSubscription = container.listen(
        smsHistoryProvider,
        [this](const state::AsyncValue<std::vector<SmsMessage>>& messages) {
            // Reloads that change no message keep the rows (scroll, selection) and the tiles as they are.
            TableStates::follow(*m_table, m_shownMessages, messages, [this](const auto& shown) { present(shown); },
                                [this] { reload(); });
        },
        true);
    m_costSubscription = container.listen(
        smsHistoryCostProvider,
        [this](const state::AsyncValue<double>& cost) {
            // Unknown while it loads or when it failed: the tile shows "--". The tiles stay while it does not change.
            const std::optional<double> next = cost.isLoading() ? std::nullopt : cost.valueOrNull();
            // The m_summary test lets values through while no tiles exist. After that a repeat,
            // such as 12.5 followed by 12.5, builds nothing.
            if (m_summary && next == m_cost) {
                return;
            }
            m_cost = next;
            showSummary();
        },
        true);
}

// With nobody signed in this is false, so the header and table are then those of an ordinary user,
// hidden with the body.
bool SmsHistoryScreen::isAdminView() const {
    return m_user && (m_user->role == AppRole::admin || m_user->role == AppRole::superAdmin);
}

void SmsHistoryScreen::showView() {
    // Nobody signed in: nothing at all.
    m_body->setVisible(m_user.has_value());
    const bool admin = isAdminView();
    // The header is made again only when the view changes, so a focused control stays.
    if (m_header && m_shownAdminView == admin) {
        return;
    }
    m_shownAdminView = admin;
    auto* refresh = PageHeader::actionButton(MaterialIcons::icon(u"refresh", AppColors::brand()),
                                             QStringLiteral("Refresh"), true);
    connect(refresh, &QPushButton::clicked, this, &SmsHistoryScreen::reload);
    auto* header = admin ? new PageHeader(QStringLiteral("SMS History"), QStringLiteral("Every message sent and received"),
                                          {refresh})
                         : new PageHeader(QStringLiteral("My Messages"), QStringLiteral("Messages you sent and received"),
                                          {refresh});
    WidgetSlot::replace(m_headerSlot, m_header, header);
    m_header = header;

    // The table's columns are fixed when it is made, so gaining or losing the agent column takes a
    // new table.
    if (!m_table || m_table->showsAgent() != admin) {
        auto* table = new SmsHistoryTable(admin, m_clock);
        connect(table, &SmsHistoryTable::numberClicked, this,
                [this](const QString& number, const QPoint& at) { m_numberMenu.open(number, at); });
        connect(table, &SmsHistoryTable::messageClicked, this, [this](const SmsMessage& message) { _detail(message); });
        WidgetSlot::replace(m_tableSlot, m_table, table);
        m_table = table;
        // A new table starts without rows. During construction the list is not yet listened to,
        // and its listener will fill the table; later a swap by itself brings no new list, so the
        // current one is presented here.
        if (m_messagesSubscription.isActive()) {
            present(m_container.read(smsHistoryProvider));
        }
    }
}

// Empties m_listed first and lets only a list that was read fill it again, so while loading or
// after a failure showSummary() finds nothing and hides the tiles. m_table must exist by now.
void SmsHistoryScreen::present(const state::AsyncValue<std::vector<SmsMessage>>& messages) {
    m_listed.reset();
    TableStates::show(
        *m_table, messages,
        [this](const std::vector<SmsMessage>& list) {
            m_listed = list;
            m_table->setMessages(list);
        },
        [this] { m_container.invalidate(smsHistoryProvider); });
    showSummary();
}

// Called for a new list and for a new cost, since the tiles combine the two. The row is built anew
// from m_listed and m_cost each time.
void SmsHistoryScreen::showSummary() {
    // Only over a list that was read: nothing while it loads or after it failed.
    m_summarySlot->setVisible(m_listed.has_value());
    if (!m_listed) {
        return;
    }
    StatCardRow* row = SmsHistorySummary::of(*m_listed).tiles(m_cost);
    WidgetSlot::replace(m_summarySlot, m_summary, row);
    m_summary = row;
}

// The total is its own read, so refreshing the list alone would leave the cost tile at its old
// figure.
void SmsHistoryScreen::reload() {
    m_container.invalidate(smsHistoryProvider);
    m_container.invalidate(smsHistoryCostProvider);
}

// Takes its own copy of the message: the signal passes a reference into the table's hash, which
// the next setMessages() clears while the dialog may still be open.
QCoro::Task<> SmsHistoryScreen::_detail(SmsMessage message) {
    QPointer<SmsHistoryDetailDialog> dialog = new SmsHistoryDetailDialog(message, this);
    QCoro::Task<Action> asking = deletedAfter(dialog, dialog->ask());
    // When the screen goes away during the wait, whileAlive leaves with OwnerGone, so the switch
    // below does not run on a destroyed screen.
    const Action action = co_await whileAlive(this, std::move(asking));
    switch (action) {
    case Action::none:
        break;
    case Action::remove: {
        QCoro::Task<> deleting = _delete(std::move(message));
        co_await whileAlive(this, std::move(deleting));
        break;
    }
    case Action::cancelSend: {
        QCoro::Task<> cancelling = cancelSend(std::move(message));
        co_await whileAlive(this, std::move(cancelling));
        break;
    }
    case Action::retry: {
        QCoro::Task<> sending = retry(std::move(message));
        co_await whileAlive(this, std::move(sending));
        break;
    }
    }
}

QCoro::Task<> SmsHistoryScreen::_delete(SmsMessage message) {
    // The job's closure takes the container, a reporter and the id rather than `this`, so starting
    // the job reads none of the screen's members.
    state::ProviderContainer& container = m_container;
    QCoro::Task<> deleting = ConfirmedDelete::run(
        this, QStringLiteral("Delete message?"),
        QStringLiteral("This removes the message from SMS Center and SMS History. This action cannot be undone."),
        [&container, reporter = ActionReporter(this), id = message.id] {
            return startSessionJob<SmsMessageDelete>(container, reporter, id,
                                                     std::vector<const state::ProviderBase*>{&smsHistoryProvider})
                ->result();
        },
        QStringLiteral("Message deleted."));
    co_await whileAlive(this, std::move(deleting));
}

QCoro::Task<> SmsHistoryScreen::cancelSend(SmsMessage message) {
    try {
        const auto job = startSessionJob<SmsScheduledCancel>(m_container, ActionReporter(this), message.id,
                                                             std::vector<const state::ProviderBase*>{&smsHistoryProvider});
        co_await whileAlive(this, job->result());
    } catch (const OwnerGone&) {
        // OwnerGone must pass before the catch-all: the toast below uses `this`, which is gone by
        // then.
        throw;
    } catch (...) {
        AppToast::error(this, std::current_exception());
    }
}

QCoro::Task<> SmsHistoryScreen::retry(SmsMessage message) {
    SendResult result;
    try {
        const auto job = startSessionJob<SmsMessageRetry>(m_container, ActionReporter(this), std::move(message),
                                                          std::vector<const state::ProviderBase*>{&smsHistoryProvider});
        result = co_await whileAlive(this, job->result());
    } catch (const OwnerGone&) {
        throw;
    } catch (...) {
        AppToast::error(this, std::current_exception());
        // Without this return the untouched result would be judged as well, and a second toast
        // would follow the error.
        co_return;
    }
    // A job can finish without throwing and still have sent nothing, so the count decides between
    // the toasts.
    if (result.sent == 0) {
        AppToast::warning(this, QStringLiteral("Still could not send."));
    } else {
        AppToast::success(this, QStringLiteral("Message resent."));
    }
}

}  // namespace zelmo
