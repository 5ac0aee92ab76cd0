/*
 * Makes the reports repository from the session's client and wraps its three reads as free
 * coroutines for providers. The provider watches the client, so a new client leads to a new
 * repository, while a read already running goes on with the old one.
 */
#include "features/reports/application/reports_providers.h"

#include "shared/providers/session_client_provider.h"

namespace zelmo {

const state::Provider<std::shared_ptr<ReportsRepository>> reportsRepositoryProvider{
    "reportsRepository",
    [](state::Ref& ref) { return std::make_shared<ReportsRepository>(ref.watch(sessionClientProvider)); }};

QCoro::Task<std::vector<DailyPoint>> readCallsByDay(std::shared_ptr<ReportsRepository> repository, QDateTime from,
                                                   QDateTime to) {
    // The repository's coroutine holds only a raw pointer to it. Awaiting here, instead of
    // returning the task, keeps this frame and its shared pointer until the rows are counted.
    QCoro::Task<std::vector<DailyPoint>> read = repository->callsByDay(from, to);
    co_return co_await std::move(read);
}

QCoro::Task<BookingFunnel> readBookingFunnel(std::shared_ptr<ReportsRepository> repository, QDateTime from, QDateTime to) {
    QCoro::Task<BookingFunnel> read = repository->bookingFunnel(from, to);
    co_return co_await std::move(read);
}

QCoro::Task<std::vector<AgentPerformance>> readAgentPerformance(std::shared_ptr<ReportsRepository> repository,
                                                                QDateTime from, QDateTime to) {
    QCoro::Task<std::vector<AgentPerformance>> read = repository->agentPerformance(from, to);
    co_return co_await std::move(read);
}

}  // namespace zelmo
