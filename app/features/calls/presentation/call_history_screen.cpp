/*
 * Builds the call history page from three slots (header, totals, table) and a filter bar, and
 * keeps them current through four subscriptions: the user, the all/my choice, the calls and the
 * totals. The first two meet in showView, which remakes the header and the table when what they
 * offer changes. The calls pass through m_shownCalls, which decides whether present has to draw
 * them again. Controls only write or invalidate providers, and the results come back through the
 * subscriptions. The order in the constructor matters: showView must have made a table before the
 * calls are listened to.
 */
#include "features/calls/presentation/call_history_screen.h"

#include "core/utils/formatters/fmt.h"
#include "features/ai_assistant/application/conversation_ai_opener_provider.h"
#include "features/auth/application/signed_in_user.h"
#include "features/auth/application/signed_in_user_watch.h"
#include "features/calls/presentation/call_history_filter_bar.h"
#include "features/calls/presentation/call_history_providers.h"
#include "features/calls/presentation/call_history_table.h"
#include "features/calls/presentation/recording_player_dialog.h"
#include "shared/providers/ui_clock_provider.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/page_body.h"
#include "shared/widgets/page_header.h"
#include "shared/widgets/section_card.h"
#include "shared/widgets/segmented_switch.h"
#include "shared/widgets/stat_card.h"
#include "shared/widgets/stat_card_row.h"
#include "shared/widgets/table_states.h"
#include "shared/widgets/widget_slot.h"

#include "routing/router.h"
#include "state/provider_container.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace zelmo {

CallHistoryScreen::CallHistoryScreen(state::ProviderContainer& container, routing::Router& router, QWidget* parent)
    : QWidget(parent),
      m_container(container),
      m_clock(*container.read(uiClockProvider)),
      m_headerSlot(new QWidget),
      m_totalsSlot(new QWidget),
      m_tableSlot(new QWidget),
      m_numberMenu(container, router, this) {
    // Gives m_shownCalls the six filters in force as one tuple, so it can tell a list for other
    // filters from a reload of the same ones.
    m_shownCalls = ShownResult<std::vector<CallLog>, CallsQuery>([&container] {
        return CallsQuery(container.read(historyShowAllCallsProvider), container.read(historyAgentProvider),
                          container.read(historyDirectionProvider), container.read(historyStatusProvider),
                          container.read(historySearchProvider), container.read(historyDateRangeProvider));
    });
    // The phone chip's "History" sends the number it was opened on.
    if (const std::optional<QString> number = router.currentLocation().queryParameter(QStringLiteral("number"));
        number && !number->trimmed().isEmpty()) {
        // Written before the filter bar is made and the calls are listened to, so the search field
        // opens with the number and the first load already uses it. An address without a number
        // leaves the earlier search as it is.
        container.notifier(historySearchProvider).set(number->trimmed());
    }
    m_filters = new CallHistoryFilterBar(container);
    WidgetSlot::layoutOf(m_headerSlot);
    WidgetSlot::layoutOf(m_totalsSlot);
    WidgetSlot::layoutOf(m_tableSlot);
    auto* card = new SectionCard(m_tableSlot, QMargins(0, 0, 0, 0), std::nullopt, {}, true);
    m_body = new PageBody({m_headerSlot, m_filters, m_totalsSlot, card}, false, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_body);
    // Draws the cards once with dashes, so the row has its place before the first figures arrive.
    showTotals();

    // The first callback drops the record of what was drawn, so the next list is not skipped as
    // unchanged. The second stores the user before showView reads it.
    m_profileSubscription = SignedInUserWatch::listen(
        container, [this] { m_shownCalls.forget(); },
        [this](const std::optional<SignedInUser>& user) {
            m_user = user;
            showView();
        });
    // Also runs once during construction. If the user and the choice lead to the header already
    // shown, this second showView returns early.
    m_viewSubscription = container.listen(
        historyShowAllCallsProvider,
        [this](bool all) {
            m_allCalls = all;
            showView();
        },
        true);
    // The callback uses m_table without a check. That holds because showView has run by now and
    // makes a table even when nobody is signed in.
    m_history = container.listen(
        callHistoryProvider,
        [this](const state::AsyncValue<std::vector<CallLog>>& calls) {
            // Reloads that change no call keep the rows (scroll, selection) and the totals as they are.
            if (m_shownCalls.needsDrawing(calls)) {
                present(calls);
                // Other filters mean another list, so it starts at the top. A reload of the same
                // filters that changed some calls leaves the scroll position alone.
                if (m_shownCalls.drewAnotherQuery()) {
                    m_table->showFirstRows();
                }
            } else if (calls.hasValue() && !calls.isRefreshing()) {
                m_table->setCalls(calls.value(), m_clock.now());  // the same calls: running durations move on
            }
            // Runs on each notification, drawn or not, because a failed reload can leave the rows
            // untouched and still has to be reported.
            m_table->showReloadFailure(m_shownCalls.reloadFailure(), [this] { reload(); });
        },
        true);
    m_totalsSubscription = container.listen(
        callHistoryTotalsProvider,
        [this](const state::AsyncValue<CallHistoryTotals>& totals) {
            // A failure or a reload keeps the last figures with what they covered.
            if (totals.hasValue() && !totals.isRefreshing()) {
                // The caption is fixed together with its figures. During a reload the old figures
                // are still present, and pairing them with coverage() then would label them with
                // the new filters: after a change from all dates to one week, the cards keep
                // saying "All dates" until the week's figures arrive.
                m_shownTotals = std::pair(totals.value(), coverage());
                showTotals();
            }
        },
        true);
}

QString CallHistoryScreen::coverage() const {
    QString text = CallHistoryFilterBar::rangeText(m_container.read(historyDateRangeProvider));
    // The agent counts only in the all-calls view, as in the query itself, and a search of spaces
    // alone does not count. With no dates chosen and a status set, the text becomes "All dates,
    // filtered".
    const bool narrowed = m_container.read(historyDirectionProvider) || m_container.read(historyStatusProvider) ||
                          !m_container.read(historySearchProvider).trimmed().isEmpty() ||
                          (showsAllCalls() && m_container.read(historyAgentProvider));
    if (narrowed) {
        text += QStringLiteral(", filtered");
    }
    return text;
}

// m_allCalls starts true whoever is signed in, so it means nothing without the role check.
bool CallHistoryScreen::showsAllCalls() const {
    return m_user && m_user->role == AppRole::superAdmin && m_allCalls;
}

void CallHistoryScreen::showView() {
    // Nobody signed in: nothing at all.
    m_body->setVisible(m_user.has_value());
    const bool superAdmin = m_user && m_user->role == AppRole::superAdmin;
    const bool all = showsAllCalls();
    // The header is made again only when what it offers changes, so a focused control stays.
    if (m_header && m_shownHeader == std::pair(superAdmin, all)) {
        // Leaving here also skips the agent filter and the table. Both depend only on the
        // all-calls half of the pair just compared.
        return;
    }
    m_shownHeader = std::pair(superAdmin, all);

    auto* refresh = PageHeader::actionButton(MaterialIcons::icon(u"refresh", AppColors::brand()),
                                             QStringLiteral("Refresh"), true);
    connect(refresh, &QPushButton::clicked, this, &CallHistoryScreen::reload);
    QList<QWidget*> actions;
    // The old switch goes away with the old header, and for other roles no new one is made, so
    // viewSwitch() must not keep returning it.
    m_viewSwitch = nullptr;
    if (superAdmin) {
        m_viewSwitch = new SegmentedSwitch({QStringLiteral("All calls"), QStringLiteral("My calls")});
        m_viewSwitch->setCurrentIndex(m_allCalls ? 0 : 1);
        // The switch does not change the view itself. It writes the provider, whose listener
        // updates m_allCalls and calls showView.
        connect(m_viewSwitch, &SegmentedSwitch::indexRequested, this,
                [this](int index) { m_container.notifier(historyShowAllCallsProvider).set(index == 0); });
        actions.append(m_viewSwitch);
    }
    actions.append(refresh);
    auto* header = all ? new PageHeader(QStringLiteral("All Calls"), QStringLiteral("Calls made and received across the platform"),
                                        actions)
                       : new PageHeader(QStringLiteral("My Calls"), QStringLiteral("Calls you made and received"), actions);
    // The slot needs the old header to replace it, so m_header is updated only afterwards. The
    // table and the totals follow the same order.
    WidgetSlot::replace(m_headerSlot, m_header, header);
    m_header = header;

    m_filters->setAgentFilterShown(all);
    // A table's columns are fixed when it is made, so gaining or losing the Agent column takes a
    // new one. Going from a super admin's own calls to an ordinary user's changes the header but
    // keeps the table.
    if (!m_table || m_table->showsAgent() != all) {
        auto* table = new CallHistoryTable(all, m_clock);
        connect(table, &CallHistoryTable::numberClicked, this,
                [this](const QString& number, const QPoint& at) { m_numberMenu.open(number, at); });
        connect(table, &CallHistoryTable::analysisRequested, this, [this](const CallLog& call) {
            m_container.read(conversationAiOpenerProvider)(this, call.id, call.displayName());
        });
        connect(table, &CallHistoryTable::recordingRequested, this, [this](const CallLog& call) {
            RecordingPlayerDialog::show(this, m_container, call.recordingId.value_or(QString()), call.displayName());
        });
        WidgetSlot::replace(m_tableSlot, m_table, table);
        m_table = table;
        // A new table is empty, and m_shownCalls may see no change in the calls, so the current
        // result is drawn here. During construction m_history is not active yet, and its own
        // listener does the first drawing.
        if (m_history.isActive()) {
            present(m_container.read(callHistoryProvider));
        }
    }
}

// Leaves the choice of what to show for each state to TableStates::show, and supplies the two
// parts it lacks: how to fill the rows and how to try again.
void CallHistoryScreen::present(const state::AsyncValue<std::vector<CallLog>>& calls) {
    TableStates::show(
        *m_table, calls,
        [this](const std::vector<CallLog>& list) {
            m_table->setCalls(list, m_clock.now());
        },
        [this] { reload(); });
}

// Makes the whole row of cards anew from m_shownTotals. The three counts share one helper that
// takes the field to read; talk time is formatted apart because it is a duration.
void CallHistoryScreen::showTotals() {
    // Until the first figures come: dashes, not zeros.
    auto figure = [this](qint64 CallHistoryTotals::*field) {
        return m_shownTotals ? QString::number(m_shownTotals->first.*field) : QStringLiteral("\u2013");
    };
    const std::optional<QString> caption = m_shownTotals ? std::optional(m_shownTotals->second) : std::nullopt;
    auto* row = new StatCardRow({
        new StatCard(QStringLiteral("Total calls"), figure(&CallHistoryTotals::total), MaterialIcons::icon(u"phone"),
                     AppColors::brand(), caption),
        new StatCard(QStringLiteral("Inbound"), figure(&CallHistoryTotals::inbound), MaterialIcons::icon(u"call_received"),
                     AppColors::success(), caption),
        new StatCard(QStringLiteral("Outbound"), figure(&CallHistoryTotals::outbound), MaterialIcons::icon(u"call_made"),
                     AppColors::info(), caption),
        new StatCard(QStringLiteral("Talk time"),
                     m_shownTotals ? Fmt::seconds(m_shownTotals->first.talkSeconds) : QStringLiteral("\u2013"),
                     MaterialIcons::icon(u"timer"), AppColors::sms(), caption),
    });
    WidgetSlot::replace(m_totalsSlot, m_totals, row);
    m_totals = row;
}

// Both are invalidated together, so the rows and the figures above them are asked for again at the
// same time.
void CallHistoryScreen::reload() {
    m_container.invalidate(callHistoryProvider);
    m_container.invalidate(callHistoryTotalsProvider);
}

}  // namespace zelmo
