#pragma once

#include "features/auth/application/signed_in_user.h"
#include "features/sms/domain/sms_message.h"
#include "features/sms/presentation/sms_history_filter.h"

#include "features/softphone/presentation/phone_controls/table_number_menu.h"
#include "shared/widgets/shown_result.h"
#include "state/async_value.h"
#include "state/provider_subscription.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

namespace zelmo {

namespace routing {
class Router;
}
namespace state {
class ProviderContainer;
}
class Clock;
class PageBody;
class SegmentedSwitch;
class SmsHistoryTable;
class StatCardRow;
class TextField;

// "/sms-history": the flat log of text messages across every conversation the user may read, newest
// first, narrowed by direction or outcome and by a search, with summary tiles, and per message a
// detail from which it can be deleted, cancelled while scheduled, or sent again after failing.
// Admins see everyone's messages with the sending agent; everybody else sees their own.
class SmsHistoryScreen : public QWidget {
    Q_OBJECT
public:
    SmsHistoryScreen(state::ProviderContainer& container, routing::Router& router, QWidget* parent = nullptr);

    PageBody* body() const { return m_body; }
    QWidget* header() const { return m_header; }
    TextField* searchField() const { return m_search; }
    SegmentedSwitch* filterSwitch() const { return m_filters; }
    SmsHistoryTable* table() const { return m_table; }
    // The tiles; hidden unless the messages have been read.
    StatCardRow* summary() const { return m_summary; }

private:
    // The filter and search a list of messages was read with.
    using MessagesQuery = std::pair<SmsHistoryFilter, QString>;

    bool isAdminView() const;
    void showView();
    void present(const state::AsyncValue<std::vector<SmsMessage>>& messages);
    void showSummary();
    void reload();

    QCoro::Task<> _detail(SmsMessage message);
    QCoro::Task<> _delete(SmsMessage message);
    QCoro::Task<> cancelSend(SmsMessage message);
    QCoro::Task<> retry(SmsMessage message);

    state::ProviderContainer& m_container;
    Clock& m_clock;
    std::optional<SignedInUser> m_user;
    bool m_shownAdminView = false;
    std::optional<std::vector<SmsMessage>> m_listed;
    std::optional<double> m_cost;
    ShownResult<std::vector<SmsMessage>, MessagesQuery> m_shownMessages;
    PageBody* m_body;
    QWidget* m_headerSlot;
    QWidget* m_header = nullptr;
    TextField* m_search;
    SegmentedSwitch* m_filters;
    QWidget* m_summarySlot;
    StatCardRow* m_summary = nullptr;
    QWidget* m_tableSlot;
    SmsHistoryTable* m_table = nullptr;
    TableNumberMenu m_numberMenu;
    state::ProviderSubscription m_profileSubscription;
    state::ProviderSubscription m_searchSubscription;
    state::ProviderSubscription m_filterSubscription;
    state::ProviderSubscription m_messagesSubscription;
    state::ProviderSubscription m_costSubscription;
};

}  // namespace zelmo
