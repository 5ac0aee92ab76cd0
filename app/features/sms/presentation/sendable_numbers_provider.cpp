/*
 * Provides the sender numbers per user id, answering an empty id with an empty list instead of a
 * repository call.
 */
#include "features/sms/presentation/sendable_numbers_provider.h"

#include "features/sms/application/sms_providers.h"

namespace zelmo {
namespace {

// The by-value shared_ptr lives in the coroutine frame and keeps the repository alive until the
// read ends.
QCoro::Task<QStringList> loadNumbers(std::shared_ptr<SmsRepository> repository, QString userId) {
    QCoro::Task<QStringList> read = repository->sendableNumbers(userId);
    co_return co_await std::move(read);
}

QCoro::Task<QStringList> noNumbers() { co_return QStringList(); }

}  // namespace

const state::FutureProviderFamily<QStringList, QString> _sendableNumbersProvider{
    "sendableNumbers", [](state::Ref& ref, const QString& userId) {
        const std::shared_ptr<SmsRepository> repository = ref.watch(smsRepositoryProvider);
        return userId.isEmpty() ? noNumbers() : loadNumbers(repository, userId);
    }};

}  // namespace zelmo
