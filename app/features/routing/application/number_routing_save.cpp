/*
 * Saves a number's routing as two writes, one after the other, and then invalidates the list of
 * numbers. saveRouting, which checks the entries, comes before the hours, and the list is read
 * again after both so that it shows them together.
 */
#include "features/routing/application/number_routing_save.h"

#include "features/routing/application/routing_providers.h"

#include "state/provider_container.h"

#include <memory>

namespace zelmo {

NumberRoutingSave::NumberRoutingSave(state::ProviderContainer& container, ActionReporter reporter, Routing routing)
    : SessionJobOf(container, std::move(reporter), QStringLiteral("Saving the number's routing")), m_routing(std::move(routing)) {}

QCoro::Task<> NumberRoutingSave::run() {
    const std::shared_ptr<RoutingRepository> repository = container().read(routingRepositoryProvider);
    const Routing& r = m_routing;
    co_await step(repository->saveRouting(r.numberId, r.type, r.target, r.forwardNumber, r.ringTimeout, r.timezone, r.afterHoursType,
                                          r.afterHoursTarget, r.afterHoursForwardNumber, r.greeting, r.whisper));
    // Takes the same time zone as the routing above, so the weekday rows agree with their number.
    co_await step(repository->saveBusinessHours(r.days, r.numberId, r.timezone));
    container().invalidate(routableNumbersProvider);
}

}  // namespace zelmo
