#pragma once

#include "features/routing/data/routing_repository.h"
#include "features/routing/domain/business_hours.h"

#include "state/provider_container.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <vector>

namespace zelmo {

// Saving a number's routing as one piece of work that runs to its end whatever happens to the dialog that
// asked: the routing write (already started), then the business hours, then the numbers read again.
class NumberRoutingSave {
public:
    NumberRoutingSave() = delete;

    // `container` outlives the work.
    static QCoro::Task<> run(state::ProviderContainer& container, std::shared_ptr<RoutingRepository> repository,
                             QCoro::Task<> routing, std::vector<BusinessHours> days, QString numberId, QString timezone);
};

}  // namespace zelmo
