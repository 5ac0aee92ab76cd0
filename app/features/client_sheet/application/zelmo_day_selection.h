#pragma once

#include <QCoroTask>
#include <QString>

namespace zelmo {

namespace state {
class ProviderContainer;
}

// Opens a day reached from outside the band and the day list (a row found across all days): the
// day is picked together with its month and that month's year, so the band, the day list and the
// grid all show the same day.
class ZelmoDaySelection {
public:
    ZelmoDaySelection() = delete;

    // Reads where the day is filed, then picks its year, month and day. When that cannot be read
    // (the day is gone, or the read failed), the day is still picked, with no month marked rather
    // than one it does not belong to. `container` must outlive the operation.
    static QCoro::Task<> pick(state::ProviderContainer& container, QString dayId);
};

}  // namespace zelmo
