#pragma once

#include "features/reports/data/reports_repository.h"

#include "state/provider.h"

#include <memory>

namespace zelmo {

// Made again only when the backend client changes (not on database revisions).
extern const state::Provider<std::shared_ptr<ReportsRepository>> reportsRepositoryProvider;

}  // namespace zelmo
