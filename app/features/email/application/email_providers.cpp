/*
 * Wires the email repository and its three reads into the provider graph. Each read provider
 * watches the repository provider and hands the shared pointer to a small coroutine, which owns it
 * while the query runs. A new backend client therefore gives a new repository, and the reads that
 * depend on it run again.
 */
#include "features/email/application/email_providers.h"

#include "features/auth/application/signed_in_user.h"
#include "shared/providers/app_clock_provider.h"
#include "shared/providers/session_client_provider.h"

namespace zelmo {
namespace {

// The repository is kept alive by the coroutine until the read ends.
QCoro::Task<std::vector<EmailTemplate>> loadTemplates(std::shared_ptr<EmailRepository> repository) {
    QCoro::Task<std::vector<EmailTemplate>> read = repository->templates();
    co_return co_await std::move(read);
}

QCoro::Task<std::optional<SmtpSettings>> loadSettings(std::shared_ptr<EmailRepository> repository) {
    QCoro::Task<std::optional<SmtpSettings>> read = repository->smtpSettings();
    co_return co_await std::move(read);
}

QCoro::Task<std::vector<EmailLogEntry>> loadLogs(std::shared_ptr<EmailRepository> repository) {
    QCoro::Task<std::vector<EmailLogEntry>> read = repository->logs();
    co_return co_await std::move(read);
}

}  // namespace

const state::Provider<std::shared_ptr<EmailRepository>> emailRepositoryProvider{
    "emailRepository", [](state::Ref& ref) {
        // The client is watched but the clock is only read, so a change of the clock provider does
        // not rebuild the repository.
        return std::make_shared<EmailRepository>(ref.watch(sessionClientProvider), *ref.read(appClockProvider));
    }};

const state::FutureProvider<std::vector<EmailTemplate>> emailTemplatesProvider{
    "emailTemplates", [](state::Ref& ref) {
        // The value is dropped on purpose: watching it only registers the dependency that makes a
        // profile change load the templates again.
        ref.watch(signedInUserProvider);
        return loadTemplates(ref.watch(emailRepositoryProvider));
    }};

const state::FutureProvider<std::optional<SmtpSettings>> smtpSettingsProvider{
    "smtpSettings", [](state::Ref& ref) {
        ref.watch(signedInUserProvider);
        return loadSettings(ref.watch(emailRepositoryProvider));
    }};

// Unlike the two providers above, this one does not watch the signed-in user, so a profile change
// alone leaves the log as it was read.
const state::FutureProvider<std::vector<EmailLogEntry>> email_templates::logsProvider{
    "emailLogs", [](state::Ref& ref) { return loadLogs(ref.watch(emailRepositoryProvider)); }};

}  // namespace zelmo
