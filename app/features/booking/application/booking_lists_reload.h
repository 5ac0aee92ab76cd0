#pragma once

#include <QString>

namespace zelmo {

namespace state {
class ProviderContainer;
}

// After a change of a booking: the pipeline's list and stage counts load again, and the booking's
// history when it is named.
void reloadBookingLists(state::ProviderContainer& container, const QString& changedBookingId = QString());

}  // namespace zelmo
