/*
 * Shows the agents' activity for the period as a sortable table inside a report card. The card
 * listens to the agents provider and swaps its content for the loading, error or filled view; the
 * error view gets a callback that invalidates the provider. A filled result goes through show,
 * which builds either an empty-state notice or a new table with one row per agent.
 */
#include "features/reports/presentation/agent_card.h"

#include "core/utils/formatters/fmt.h"
#include "features/reports/presentation/reports_screen_providers.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/data_table.h"
#include "shared/widgets/data_table_delegate.h"
#include "shared/widgets/empty_state.h"

#include "shared/widgets/material_icons.h"
#include "state/provider_container.h"

#include <chrono>

namespace zelmo {
namespace {

constexpr int kLoadingHeight = 160;
constexpr int kMinimumWidth = 640;

QList<DataColumn> columns() {
    const auto number = [](const char* title) {
        return DataColumn(QString::fromLatin1(title)).fixedWidth(110).align(Qt::AlignRight).sortOnClick();
    };
    return {DataColumn(QStringLiteral("Agent"), CellKind::twoLine).share(3).sortOnClick(),
            number("Calls"),
            number("Talk time"),
            number("Leads worked"),
            number("Bookings"),
            number("Confirmed")};
}

// Keeps the number beside its text as the sort key, so that 9 sorts below 10, which plain text
// order would reverse.
DataCell count(int value) { return DataCell(QString::number(value)).sortBy(value); }

}  // namespace

AgentCard::AgentCard(state::ProviderContainer& container, QWidget* parent)
    : ReportCard(QStringLiteral("Agent activity"), {}, kLoadingHeight, parent), m_container(container) {
    m_subscription = container.listen(
        reports::agentsProvider,
        [this](const state::AsyncValue<std::vector<AgentPerformance>>& agents) {
            // Cleared before the content changes, so that table() gives null while loading, on an
            // error and when there are no agents, not a table that has been replaced.
            m_table = nullptr;
            if (agents.isLoading()) {
                showLoading();
            } else if (agents.hasError()) {
                showError(agents.error(), [this] { m_container.invalidate(reports::agentsProvider); });
            } else {
                show(*agents.valueOrNull());
            }
        },
        true);
}

void AgentCard::show(const std::vector<AgentPerformance>& agents) {
    if (agents.empty()) {
        showContent(new EmptyState(MaterialIcons::icon(u"group", AppColors::brand()),
                                   QStringLiteral("No activity in this period"),
                                   QStringLiteral("Calls, bookings and lead work show up here per agent.")));
        return;
    }
    QList<DataRow> rows;
    for (const AgentPerformance& agent : agents) {
        // A named cell because a count of one or more takes the success colour, while 0 stays
        // plain.
        DataCell confirmed = count(agent.confirmed);
        if (agent.confirmed >= 1) {
            confirmed.withColor(AppColors::success());
        }
        // Talk time is shown as a formatted duration but sorts by its seconds.
        rows.append(DataRow{agent.id,
                            {DataCell(agent.fullName), count(agent.calls),
                             DataCell(Fmt::callDuration(std::chrono::seconds(agent.talkSeconds))).sortBy(agent.talkSeconds),
                             count(agent.leadsWorked), count(agent.bookings), confirmed}});
    }
    m_table = new DataTable(columns());
    m_table->setMinimumTableWidth(kMinimumWidth);
    // Every row shows: the page scrolls, not the card.
    m_table->setFixedHeight(DataTableDelegate::kRowHeight * (static_cast<int>(rows.size()) + 1) + 2);
    // Moved only here, since the height above still needs rows.size(): 3 agents take 4 row heights
    // plus 2.
    m_table->setRows(std::move(rows));
    showContent(m_table);
}

}  // namespace zelmo
