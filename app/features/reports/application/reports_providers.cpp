#include "features/reports/application/reports_providers.h"

#include "shared/providers/supabase_client_provider.h"

namespace zelmo {

const state::Provider<std::shared_ptr<ReportsRepository>> reportsRepositoryProvider{
    "reportsRepository",
    [](state::Ref& ref) { return std::make_shared<ReportsRepository>(ref.watch(supabaseClientProvider)); }};

}  // namespace zelmo
