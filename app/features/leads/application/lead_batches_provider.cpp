/*
 * Loads the lead batches through the repository as an asynchronous provider.
 */
#include "features/leads/application/lead_batches_provider.h"

#include "features/auth/application/signed_in_user.h"
#include "features/leads/application/lead_repository_provider.h"

namespace zelmo {
namespace {

// Taking the shared pointer by value keeps the repository alive in the coroutine until the read
// ends.
QCoro::Task<std::vector<LeadBatch>> loadBatches(std::shared_ptr<LeadRepository> repository) {
    QCoro::Task<std::vector<LeadBatch>> read = repository->batches();
    co_return co_await std::move(read);
}

}  // namespace

const state::FutureProvider<std::vector<LeadBatch>> leadBatchesProvider{
    "leadBatches", [](state::Ref& ref) {
        // The value is ignored; watching it makes a changed user trigger another load.
        ref.watch(signedInUserProvider);
        return loadBatches(ref.watch(leadRepositoryProvider));
    }};

}  // namespace zelmo
