#pragma once

#include "features/client_sheet/domain/zelmo_year.h"

#include "state/notifier.h"

#include <QString>

#include <optional>
#include <vector>

namespace zelmo {

// The year whose months the sheet shows: the picked year while it is among the loaded years, else
// the first (newest) of them; none while no year list has loaded or it is empty. Remembers the last
// loaded list, so a reload of the years (or a failed one) does not take the year away meanwhile.
class EffectiveYearNotifier : public state::Notifier<std::optional<QString>> {
public:
    std::optional<QString> build(state::Ref& ref) override;

private:
    std::optional<std::vector<ZelmoYear>> m_lastYears;
};

}  // namespace zelmo
