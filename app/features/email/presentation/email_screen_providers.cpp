#include "features/email/presentation/email_screen_providers.h"

#include "features/email/application/email_providers.h"

namespace zelmo::email_templates {
namespace {

QCoro::Task<std::vector<EmailLogEntry>> loadLogs(std::shared_ptr<EmailRepository> repository) {
    QCoro::Task<std::vector<EmailLogEntry>> read = repository->logs();
    co_return co_await std::move(read);
}

}  // namespace

const state::NotifierProvider<ValueNotifier<std::optional<QString>>> selectedCategoryProvider{
    "emailTemplatesSelectedCategory", ValueNotifier<std::optional<QString>>::starting(std::nullopt)};

const state::FutureProvider<std::vector<EmailLogEntry>> logsProvider{
    "emailLogs", [](state::Ref& ref) { return loadLogs(ref.watch(emailRepositoryProvider)); }};

}  // namespace zelmo::email_templates
