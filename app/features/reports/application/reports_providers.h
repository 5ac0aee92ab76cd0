#pragma once

#include "features/reports/data/reports_repository.h"

#include "state/provider.h"

#include <memory>
#include <vector>

namespace zelmo {

// Made again only when the backend client changes (not on database revisions).
extern const state::Provider<std::shared_ptr<ReportsRepository>> reportsRepositoryProvider;

// The repository's reads for providers: each keeps the repository it was given alive until it ends.
QCoro::Task<std::vector<DailyPoint>> readCallsByDay(std::shared_ptr<ReportsRepository> repository, QDateTime from,
                                                   QDateTime to);
QCoro::Task<BookingFunnel> readBookingFunnel(std::shared_ptr<ReportsRepository> repository, QDateTime from, QDateTime to);
QCoro::Task<std::vector<AgentPerformance>> readAgentPerformance(std::shared_ptr<ReportsRepository> repository,
                                                                QDateTime from, QDateTime to);

}  // namespace zelmo
