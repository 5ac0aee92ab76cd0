/*
 * Keeps the SMS history's filter and search as state and derives two reads: the message list,
 * which watches both along with the user and the client, and the cost total, which watches only
 * the user and the client. A changed choice therefore reloads the list and leaves the total alone.
 */
#include "features/sms/presentation/sms_history_providers.h"

#include "features/auth/application/signed_in_user.h"
#include "features/sms/presentation/sms_history_reader.h"
#include "shared/providers/app_clock_provider.h"
#include "shared/providers/session_client_provider.h"

namespace zelmo {

const state::NotifierProvider<ValueNotifier<SmsHistoryFilter>> smsHistoryFilterProvider{
    "smsHistoryFilter", ValueNotifier<SmsHistoryFilter>::starting(SmsHistoryFilter::all)};
const state::NotifierProvider<ValueNotifier<QString>> smsHistorySearchProvider{
    "smsHistorySearch", ValueNotifier<QString>::starting(QString())};

const state::FutureProvider<std::vector<SmsMessage>> smsHistoryProvider{
    "smsHistory", [](state::Ref& ref) -> QCoro::Task<std::vector<SmsMessage>> {
        const std::optional<SignedInUser> signedIn = ref.watch(signedInUserProvider);
        supabase::SupabaseClient* client = ref.watch(sessionClientProvider);
        const SmsHistoryFilter filter = ref.watch(smsHistoryFilterProvider);
        const QString search = ref.watch(smsHistorySearchProvider);
        // All the watches run before this return, so the provider keeps its dependencies even when
        // it ends early with an empty list.
        if (!signedIn) {
            co_return std::vector<SmsMessage>{};
        }
        const SmsHistoryReader reader(client, *ref.read(appClockProvider));
        QCoro::Task<std::vector<SmsMessage>> read = reader.messages(filter, search);
        co_return co_await std::move(read);
    }};

const state::FutureProvider<double> smsHistoryCostProvider{
    "smsHistoryCost", [](state::Ref& ref) -> QCoro::Task<double> {
        // The value is dropped: watching it is what makes the total load again for another user.
        ref.watch(signedInUserProvider);
        const SmsHistoryReader reader(ref.watch(sessionClientProvider), *ref.read(appClockProvider));
        QCoro::Task<double> read = reader.costTotal();
        co_return co_await std::move(read);
    }};

}  // namespace zelmo
