/*
 * Draws the agents' figures as a small grid inside a dashboard card. The base class supplies the
 * frame and the link, the provider delivers the agents, and table turns each delivery into a new
 * widget, or into an empty state when there are none.
 */
#include "features/dashboard/presentation/agent_activity.h"

#include "features/dashboard/application/dashboard_providers.h"
#include "shared/widgets/app_colors.h"
#include "shared/widgets/divider_line.h"
#include "shared/widgets/elided_label.h"
#include "shared/widgets/empty_state.h"
#include "shared/widgets/material_icons.h"
#include "shared/widgets/plain_label.h"
#include "shared/widgets/typography.h"

#include <QGridLayout>

#include <algorithm>

namespace zelmo {
namespace {

QLabel* headerLabel(const QString& text, Qt::Alignment alignment) {
    auto* label = new PlainLabel(text);
    label->setFont(Typography::overline());
    Typography::setMuted(label);
    label->setAlignment(alignment);
    return label;
}

QLabel* figure(int value) {
    auto* label = new PlainLabel(QString::number(value));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// The labels are made without a parent. The grid set on body makes them children of body, so they
// are destroyed together with it.
QWidget* table(const std::vector<AgentPerformance>& agents) {
    if (agents.empty()) {
        return new EmptyState(MaterialIcons::icon(u"group", AppColors::brand()),
                              QStringLiteral("No agent activity yet"),
                              QStringLiteral("Calls, bookings, and worked leads will appear here."));
    }
    auto* body = new QWidget;
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(10);
    // A stretch of 4 beside three columns of 1 gives the names about four sevenths of the width to
    // share out.
    grid->setColumnStretch(0, 4);
    for (int column = 1; column <= 3; ++column) {
        grid->setColumnStretch(column, 1);
    }
    grid->addWidget(headerLabel(QStringLiteral("Agent"), Qt::AlignLeft | Qt::AlignVCenter), 0, 0);
    grid->addWidget(headerLabel(QStringLiteral("Calls"), Qt::AlignCenter), 0, 1);
    grid->addWidget(headerLabel(QStringLiteral("Bookings"), Qt::AlignCenter), 0, 2);
    grid->addWidget(headerLabel(QStringLiteral("Leads"), Qt::AlignCenter), 0, 3);
    grid->addWidget(new DividerLine, 1, 0, 1, 4);
    // Takes the agents from the front in the order delivered, as nothing is sorted here: 4 agents
    // give 4 rows, 20 give the first 6.
    const int shown = std::min<int>(AgentActivity::kShownAgents, static_cast<int>(agents.size()));
    for (int index = 0; index < shown; ++index) {
        const AgentPerformance& agent = agents[static_cast<std::size_t>(index)];
        // Rows 0 and 1 hold the headers and the divider, so the agent at index 0 goes to row 2.
        const int row = index + 2;
        auto* name = new ElidedLabel(agent.fullName);
        name->setObjectName(QStringLiteral("agentName"));
        grid->addWidget(name, row, 0);
        grid->addWidget(figure(agent.calls), row, 1);
        grid->addWidget(figure(agent.bookings), row, 2);
        grid->addWidget(figure(agent.leadsWorked), row, 3);
    }
    return body;
}

}  // namespace

AgentActivity::AgentActivity(state::ProviderContainer& container, routing::Router& router, QWidget* parent)
    : DashboardCard(QStringLiteral("Agent activity - last 30 days"), QStringLiteral("Full report"),
                    QStringLiteral("/reports"), router, 180, parent) {
    follow(container, dashboard::agentsProvider, &table);
}

}  // namespace zelmo
