/*
 * Builds the payroll repository and the lists read through it: pay periods, runs, a run's items,
 * the user's own payslips and the people who can be paid. Each list watches
 * payrollRepositoryProvider, which itself watches the session client, so a new client leads to a
 * new repository and to fresh reads. The payslips depend on the signed-in user's id as well. The
 * items are a family keyed by run id, which lets one run's lines be invalidated without the rest.
 */
#include "features/payroll/application/payroll_providers.h"

#include "features/auth/application/signed_in_user.h"
#include "shared/providers/app_clock_provider.h"
#include "shared/providers/session_client_provider.h"

namespace zelmo {

const state::Provider<std::shared_ptr<PayrollRepository>> payrollRepositoryProvider{
    "payrollRepository", [](state::Ref& ref) {
        // The repository keeps plain references to both objects. Watching the client rebuilds it
        // when the client changes; the clock is only read, so its provider causes no rebuild.
        return std::make_shared<PayrollRepository>(*ref.watch(sessionClientProvider), *ref.read(appClockProvider));
    }};

const state::Provider<std::optional<QString>> payrollUserIdProvider{"payrollUserId", [](state::Ref& ref) {
                                                                        const std::optional<SignedInUser> signedIn = ref.watch(signedInUserProvider);
                                                                        return signedIn ? std::optional<QString>(signedIn->id) : std::nullopt;
                                                                    }};

const state::FutureProvider<std::vector<PayPeriodOption>> payPeriodOptionsProvider{
    "payPeriodOptions", [](state::Ref& ref) -> QCoro::Task<std::vector<PayPeriodOption>> {
        // Held in the coroutine frame so that the repository outlives the read, which may still be
        // suspended when the provider is invalidated.
        const std::shared_ptr<PayrollRepository> repository = ref.watch(payrollRepositoryProvider);
        QCoro::Task<std::vector<PayPeriodOption>> read = repository->payPeriods();
        co_return co_await std::move(read);
    }};

const state::FutureProvider<std::vector<PayrollRun>> payrollRunsProvider{
    "payrollRuns", [](state::Ref& ref) -> QCoro::Task<std::vector<PayrollRun>> {
        const std::shared_ptr<PayrollRepository> repository = ref.watch(payrollRepositoryProvider);
        QCoro::Task<std::vector<PayrollRun>> read = repository->runs();
        co_return co_await std::move(read);
    }};

const state::FutureProviderFamily<std::vector<PayrollItem>, QString> payrollItemsProvider{
    "payrollItems", [](state::Ref& ref, QString runId) -> QCoro::Task<std::vector<PayrollItem>> {
        const std::shared_ptr<PayrollRepository> repository = ref.watch(payrollRepositoryProvider);
        QCoro::Task<std::vector<PayrollItem>> read = repository->items(std::move(runId));
        co_return co_await std::move(read);
    }};

const state::FutureProvider<std::vector<PayrollItem>> myPayslipsProvider{
    "myPayslips", [](state::Ref& ref) -> QCoro::Task<std::vector<PayrollItem>> {
        // The value itself is not needed: watching it makes the payslips read again for another
        // user, while myItems() takes the id from the client.
        ref.watch(payrollUserIdProvider);
        const std::shared_ptr<PayrollRepository> repository = ref.watch(payrollRepositoryProvider);
        QCoro::Task<std::vector<PayrollItem>> read = repository->myItems();
        co_return co_await std::move(read);
    }};

const state::FutureProvider<std::vector<PayableUser>> payableUsersProvider{
    "payableUsers", [](state::Ref& ref) -> QCoro::Task<std::vector<PayableUser>> {
        const std::shared_ptr<PayrollRepository> repository = ref.watch(payrollRepositoryProvider);
        QCoro::Task<std::vector<PayableUser>> read = repository->payableUsers();
        co_return co_await std::move(read);
    }};

}  // namespace zelmo
