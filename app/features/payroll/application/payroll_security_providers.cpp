/*
 * Provides the passcode repository for the current session client, and the answer to whether the
 * signed-in user has a payroll passcode.
 */
#include "features/payroll/application/payroll_security_providers.h"

#include "features/payroll/application/payroll_providers.h"
#include "shared/providers/session_client_provider.h"

namespace zelmo {
namespace {

// Taking the shared_ptr by value puts it in the coroutine frame, so the repository lives until the
// awaited query is done.
QCoro::Task<bool> readPasscodeExists(std::shared_ptr<PayrollSecurityRepository> repository) {
    QCoro::Task<bool> read = repository->hasPasscode();
    co_return co_await std::move(read);
}

}  // namespace

const state::Provider<std::shared_ptr<PayrollSecurityRepository>> payrollSecurityRepositoryProvider{
    "payrollSecurityRepository",
    [](state::Ref& ref) { return std::make_shared<PayrollSecurityRepository>(*ref.watch(sessionClientProvider)); }};

const state::FutureProvider<bool> payrollPasscodeExistsProvider{"payrollPasscodeExists", [](state::Ref& ref) {
                                                                     // Watched for its change alone: another user id asks
                                                                     // the question again, even when the client stays the
                                                                     // same.
                                                                     ref.watch(payrollUserIdProvider);
                                                                     return readPasscodeExists(ref.watch(payrollSecurityRepositoryProvider));
                                                                 }};

}  // namespace zelmo
