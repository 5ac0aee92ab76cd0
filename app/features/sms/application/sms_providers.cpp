/*
 * Wires the repository to the backend state and builds the conversation list, the template list
 * and the live messages of a thread on top of it. The three watch the repository provider, so a
 * new database revision or session client replaces the repository and makes them start over with
 * the new one. The two lists also watch the signed-in user.
 */
#include "features/sms/application/sms_providers.h"

#include "features/auth/application/signed_in_user.h"
#include "features/sms/application/thread_messages_feed.h"
#include "shared/providers/app_clock_provider.h"
#include "shared/providers/database_revision_provider.h"
#include "shared/providers/session_client_provider.h"

namespace zelmo {
namespace {

// Taking the shared pointer by value keeps the repository alive in the coroutine frame until the
// read ends, even when the provider has replaced it meanwhile.
QCoro::Task<std::vector<SmsThread>> loadThreads(std::shared_ptr<SmsRepository> repository) {
    QCoro::Task<std::vector<SmsThread>> read = repository->threads();
    co_return co_await std::move(read);
}

QCoro::Task<std::vector<SmsTemplate>> loadTemplates(std::shared_ptr<SmsRepository> repository) {
    QCoro::Task<std::vector<SmsTemplate>> read = repository->templates();
    co_return co_await std::move(read);
}

}  // namespace

const state::Provider<std::shared_ptr<SmsRepository>> smsRepositoryProvider{
    "smsRepository", [](state::Ref& ref) {
        ref.watch(databaseRevisionProvider);
        // The clock is read, not watched, so a change of it alone does not rebuild the repository.
        return std::make_shared<SmsRepository>(ref.watch(sessionClientProvider), *ref.read(appClockProvider));
    }};

const state::FutureProvider<std::vector<SmsThread>> smsThreadsProvider{
    "smsThreads", [](state::Ref& ref) {
        ref.watch(signedInUserProvider);
        return loadThreads(ref.watch(smsRepositoryProvider));
    }};

const state::StreamProviderFamily<std::vector<SmsMessage>, QString> threadMessagesProvider{
    "threadMessages", [](state::Ref& ref, state::StreamSink<std::vector<SmsMessage>> sink, const QString& threadId) {
        auto feed = std::make_shared<ThreadMessagesFeed>(ref.watch(smsRepositoryProvider), threadId, sink);
        feed->start();
        // This capture owns the feed after the setup returns. The stream's callbacks hold it
        // weakly, so without the capture it would be destroyed at once and deliver nothing.
        ref.onDispose([feed] { feed->stop(); });
    }};

const state::FutureProvider<std::vector<SmsTemplate>> smsTemplatesProvider{
    "smsTemplates", [](state::Ref& ref) {
        ref.watch(signedInUserProvider);
        return loadTemplates(ref.watch(smsRepositoryProvider));
    }};

}  // namespace zelmo
