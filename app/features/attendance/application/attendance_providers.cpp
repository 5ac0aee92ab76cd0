/*
 * Defines the attendance providers and the coroutines that load their values. The rules give the
 * business day, the day opens the live set of timed-in users, and changes in that set make the
 * summary and the supervisors' list load again. A provider watches what should rebuild it and only
 * reads the clock. Data comes through one repository provider, except for the live stream, which
 * makes its own.
 */
#include "features/attendance/application/attendance_providers.h"

#include "features/auth/application/signed_in_user.h"
#include "shared/providers/app_clock_provider.h"
#include "shared/providers/database_revision_provider.h"
#include "shared/providers/session_client_provider.h"

#include "state/select.h"

#include <algorithm>

namespace zelmo {
namespace {

QCoro::Task<std::optional<AttendanceRecord>> noSession() { co_return std::nullopt; }

// The repository is taken by value, here and in the coroutines below, so the coroutine keeps it
// alive across its awaits even if the provider has moved on to a new one.
QCoro::Task<AttendanceSummary> summaryOf(std::shared_ptr<AttendanceRepository> repository, std::optional<QDateTime> day) {
    if (!day) {
        // The business day is still loading; this build gives way to the next once it arrives.
        QCoro::Task<QDateTime> asked = repository->businessToday();
        day = co_await std::move(asked);
    }
    QCoro::Task<AttendanceSummary> counted = repository->summaryForToday(*day);
    co_return co_await std::move(counted);
}

QCoro::Task<std::vector<AttendanceRecord>> listOf(std::shared_ptr<AttendanceRepository> repository, AttendanceFilter filter,
                                                  QString term) {
    QCoro::Task<std::vector<AttendanceRecord>> read = repository->list(std::move(filter));
    std::vector<AttendanceRecord> records = co_await std::move(read);
    // The name is matched here on the fetched records, not by the backend; the filter alone
    // decides what is fetched.
    co_return matchingName(std::move(records), term);
}

QCoro::Task<std::vector<AttendanceRecord>> historyOf(std::shared_ptr<AttendanceRepository> repository, AttendanceRange range) {
    QCoro::Task<std::vector<AttendanceRecord>> read = repository->myHistory(range.first, range.second);
    co_return co_await std::move(read);
}

QCoro::Task<std::optional<AttendanceRecord>> sessionOf(std::shared_ptr<AttendanceRepository> repository) {
    QCoro::Task<std::optional<AttendanceRecord>> read = repository->currentSession();
    co_return co_await std::move(read);
}

QCoro::Task<AttendanceRules> rulesOf(std::shared_ptr<AttendanceRepository> repository) {
    QCoro::Task<AttendanceRules> asked = repository->rules();
    co_return co_await std::move(asked);
}

// The clock is held by reference and read after a possible await, so it must outlive the task.
QCoro::Task<QDateTime> businessDayOf(std::optional<AttendanceRules> rules, std::shared_ptr<AttendanceRepository> repository,
                                     const Clock& clock) {
    if (!rules) {
        // The rules are still loading; this build gives way to the next once they arrive.
        QCoro::Task<AttendanceRules> asked = repository->rules();
        rules = co_await std::move(asked);
    }
    co_return rules->businessDay(clock.now()).startOfDay();
}

// Gives the rules with their loading state, so a watcher has to handle the time when there is no
// value yet.
state::Provider<state::AsyncValue<AttendanceRules>> loadedRules() {
    return state::select(attendanceRulesProvider, [](const AttendanceRules& rules) { return rules; });
}

// Watches on behalf of the calling provider: a new session client rebuilds that caller.
std::shared_ptr<AttendanceRepository> repositoryOf(state::Ref& ref) {
    return std::make_shared<AttendanceRepository>(*ref.watch(sessionClientProvider), *ref.read(appClockProvider));
}

}  // namespace

// Ignores case and outer spaces and matches anywhere in the name: " Ann " becomes "ann" and keeps
// "Joanne". A blank term keeps every record, while any other term drops records without a name.
std::vector<AttendanceRecord> matchingName(std::vector<AttendanceRecord> records, const QString& term) {
    const QString needle = term.trimmed().toLower();
    if (needle.isEmpty()) {
        return records;
    }
    std::erase_if(records, [&needle](const AttendanceRecord& record) {
        return !record.fullName.value_or(QString()).toLower().contains(needle);
    });
    return records;
}

const state::Provider<std::shared_ptr<AttendanceRepository>> attendanceRepositoryProvider{
    "attendanceRepository", [](state::Ref& ref) {
        // The value is not used; a new revision makes a new repository, and through it the
        // providers that watch the repository load again.
        ref.watch(databaseRevisionProvider);
        return repositoryOf(ref);
    }};

const state::FutureProvider<AttendanceRules> attendanceRulesProvider{
    "attendanceRules", [](state::Ref& ref) { return rulesOf(ref.watch(attendanceRepositoryProvider)); }};

const state::Provider<AttendanceRules> attendanceClockProvider{"attendanceClock", [](state::Ref& ref) {
    // Falls back to the desk rules while there is no loaded value, so watchers get rules at once
    // and are built again when the real ones arrive.
    return ref.watch(loadedRules()).valueOrNull().value_or(AttendanceRules::desk());
}};

const state::FutureProvider<QDateTime> businessTodayProvider{
    "businessToday",
    [](state::Ref& ref) {
        const auto rules = ref.watch(loadedRules());
        return businessDayOf(rules.valueOrNull(), ref.watch(attendanceRepositoryProvider), *ref.read(appClockProvider));
    },
    state::autoDispose};

state::Provider<state::AsyncValue<QDateTime>> businessDay() {
    return state::select(businessTodayProvider, [](const QDateTime& day) { return day; });
}

state::Provider<state::AsyncValue<QSet<QString>>> timedInUserIds() {
    return state::select(timedInUserIdsProvider, [](const QSet<QString>& ids) { return ids; });
}

const state::StreamProvider<QSet<QString>> timedInUserIdsProvider{
    "timedInUserIds",
    [](state::Ref& ref, state::StreamSink<QSet<QString>> sink) {
        // Signed out, the set is known to be empty; adding it gives watchers a value instead of
        // leaving them loading.
        if (!ref.watch(signedInUserProvider)) {
            sink.add({});
            return;
        }
        // The stream starts one day before the business day: for 10 March it begins at the start
        // of 9 March. A new day rebuilds this provider and so opens a stream with a new start.
        const auto today = ref.watch(businessDay());
        if (!today.hasValue()) {
            return;  // built again once the day is known
        }
        // The stream applies every time in and out itself: a write elsewhere, which makes a new revision
        // and repository, must not open it again (and read the whole set again).
        std::shared_ptr<supabase::TableStream> stream = repositoryOf(ref)->watchTimedInUserIds(
            today.value().date().addDays(-1).startOfDay(), [sink](QSet<QString> ids) { sink.add(std::move(ids)); },
            [sink](std::exception_ptr error) { sink.addError(std::move(error)); });
        // The captured pointer keeps the stream alive until this provider is rebuilt or disposed,
        // and cancelling then stops the old one from feeding the sink.
        ref.onDispose([stream] { stream->cancel(); });
    },
    state::autoDispose};

const state::FutureProvider<AttendanceSummary> attendanceSummaryProvider{
    "attendanceSummary", [](state::Ref& ref) {
        const auto today = ref.watch(businessDay());
        // Watched only as a trigger: each change in who is timed in counts the summary again.
        ref.watch(timedInUserIds());
        return summaryOf(ref.watch(attendanceRepositoryProvider), today.valueOrNull());
    }};

const state::NotifierProvider<AttendanceFilterNotifier> attendanceFilterProvider{"attendanceFilter"};

const state::NotifierProvider<AttendanceSearchNotifier> attendanceSearchProvider{"attendanceSearch"};

const state::FutureProvider<std::vector<AttendanceRecord>> attendanceListProvider{
    "attendanceList", [](state::Ref& ref) {
        // This watch and the next are triggers only; their values are not used.
        ref.watch(signedInUserProvider);
        ref.watch(timedInUserIds());
        AttendanceFilter filter = ref.watch(attendanceFilterProvider);
        std::shared_ptr<AttendanceRepository> repository = ref.watch(attendanceRepositoryProvider);
        // The term is watched as well, so a changed search fetches the list again before matching.
        return listOf(std::move(repository), std::move(filter), ref.watch(attendanceSearchProvider));
    }};

const state::NotifierProvider<MyAttendanceRangeNotifier> myAttendanceRangeProvider{"myAttendanceRange"};

const state::FutureProvider<std::vector<AttendanceRecord>> myAttendanceProvider{
    "myAttendance", [](state::Ref& ref) {
        AttendanceRange range = ref.watch(myAttendanceRangeProvider);
        // Makes the history load again when the user's own session changes, so a time in or out
        // shows there too.
        ref.watch(currentSessionProvider);
        return historyOf(ref.watch(attendanceRepositoryProvider), std::move(range));
    }};

const state::FutureProvider<std::optional<AttendanceRecord>> currentSessionProvider{
    "currentSession", [](state::Ref& ref) -> QCoro::Task<std::optional<AttendanceRecord>> {
        // Without a user the answer is none at once, and the repository is not asked.
        if (!ref.watch(signedInUserProvider)) {
            return noSession();
        }
        return sessionOf(ref.watch(attendanceRepositoryProvider));
    }};

}  // namespace zelmo
