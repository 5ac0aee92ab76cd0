#include "features/routing/application/number_routing_save.h"

#include "features/routing/application/routing_providers.h"

namespace zelmo {

QCoro::Task<> NumberRoutingSave::run(state::ProviderContainer& container, std::shared_ptr<RoutingRepository> repository,
                                     QCoro::Task<> routing, std::vector<BusinessHours> days, QString numberId,
                                     QString timezone) {
    co_await std::move(routing);
    QCoro::Task<> hours = repository->saveBusinessHours(std::move(days), numberId, timezone);
    co_await std::move(hours);
    container.invalidate(routableNumbersProvider);
}

}  // namespace zelmo
