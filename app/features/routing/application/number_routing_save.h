#pragma once

#include "features/auth/application/session_job.h"
#include "features/routing/domain/business_hours.h"
#include "features/routing/domain/routing_type.h"

#include <QString>

#include <optional>
#include <vector>

namespace zelmo {

// Saves a number's whole routing: the routing itself, then the hours of every weekday with its time
// zone, then the numbers read again.
class NumberRoutingSave final : public SessionJobOf<void> {
public:
    // The routing as entered (see RoutingRepository::saveRouting for how it is checked and stored).
    struct Routing {
        QString numberId;
        RoutingType type = RoutingType::voicemail;
        std::optional<QString> target;
        QString forwardNumber;
        int ringTimeout = 0;
        QString timezone;
        std::optional<RoutingType> afterHoursType;
        std::optional<QString> afterHoursTarget;
        QString afterHoursForwardNumber;
        QString greeting;
        QString whisper;
        std::vector<BusinessHours> days;
    };

    NumberRoutingSave(state::ProviderContainer& container, ActionReporter reporter, Routing routing);

private:
    QCoro::Task<> run() override;

    Routing m_routing;
};

}  // namespace zelmo
