/*
 * Settles which year id the sheet uses from the loaded years and the picked one, again whenever
 * either changes.
 */
#include "features/client_sheet/application/effective_year_notifier.h"

#include "features/client_sheet/application/zelmo_selection_providers.h"
#include "features/client_sheet/application/zelmo_sheet_providers.h"

#include <algorithm>

namespace zelmo {

std::optional<QString> EffectiveYearNotifier::build(state::Ref& ref) {
    const state::AsyncValue<std::vector<ZelmoYear>> years = ref.watch(zelmoYearsProvider);
    // A list that loads empty also replaces the remembered one.
    if (years.hasValue()) {
        m_lastYears = years.value();
    }
    // Watched before the early return, so a pick counts even while no years are known.
    const std::optional<QString> picked = ref.watch(selectedYearProvider);
    if (!m_lastYears || m_lastYears->empty()) {
        return std::nullopt;
    }
    // With years b and a loaded, picking c gives b.
    const bool listed = picked && std::any_of(m_lastYears->begin(), m_lastYears->end(),
                                              [&](const ZelmoYear& year) { return year.id == *picked; });
    return listed ? picked : m_lastYears->front().id;
}

}  // namespace zelmo
