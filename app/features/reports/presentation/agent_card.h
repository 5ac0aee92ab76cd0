#pragma once

#include "features/reports/domain/agent_performance.h"
#include "features/reports/presentation/report_card.h"

#include "state/provider_subscription.h"

#include <vector>

namespace zelmo {

namespace state {
class ProviderContainer;
}
class DataTable;

// "Agent activity": one row per user who worked in the period, most calls first.
class AgentCard : public ReportCard {
    Q_OBJECT
public:
    explicit AgentCard(state::ProviderContainer& container, QWidget* parent = nullptr);

    DataTable* table() const { return m_table; }

private:
    void show(const std::vector<AgentPerformance>& agents);

    state::ProviderContainer& m_container;
    DataTable* m_table = nullptr;
    state::ProviderSubscription m_subscription;
};

}  // namespace zelmo
