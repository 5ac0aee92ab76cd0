/*
 * Builds the surroundings the dashboard tests run in, from values the test keeps in the fixture's
 * members. The figure and session providers are replaced by coroutines that read those members at
 * load time, while callbacks and attendance rules go through a fake transport that answers as the
 * backend would. A name in failing turns the matching load into an error. Changing a member has no
 * effect on a value already loaded, so a test invalidates the provider afterwards.
 */
#include "dashboard_fixture.h"

#include "core/errors/app_failure.h"
#include "fake_transport.h"
#include "features/attendance/application/attendance_providers.h"
#include "features/dashboard/application/dashboard_providers.h"
#include "row_values.h"

#include "features/softphone/presentation/phone_controls/softphone_line.h"

namespace zelmo::test {
namespace {

// Takes pointers so that each load sees the member's value at that moment, not the one it had when
// the container was set up. The pointed-to members must therefore outlive the container's use of
// them. The name is taken by value and lives in the coroutine.
template <class T>
QCoro::Task<T> giveOrFail(const T* value, const QSet<QString>* failing, QString name) {
    if (failing->contains(name)) {
        throw AppFailure(QStringLiteral("The figures are resting."));
    }
    co_return *value;
}

Json callbackRows(const std::vector<DueCallback>& callbacks) {
    Json rows = Json::array();
    for (const DueCallback& callback : callbacks) {
        // The contact stays null only when both name and phone are missing; with one of them, the
        // other is sent as a null field.
        Json contact = nullptr;
        if (callback.contactName || callback.contactPhone) {
            contact = {{"id", "contact-" + callback.id.toStdString()},
                       {"full_name", textOrNull(callback.contactName)},
                       {"phone_primary", textOrNull(callback.contactPhone)}};
        }
        rows.push_back({{"id", callback.id.toStdString()},
                        {"scheduled_for", callback.scheduledFor.toUTC().toString(Qt::ISODate).toStdString()},
                        {"notes", textOrNull(callback.notes)},
                        {"status", "pending"},
                        {"contact", contact}});
    }
    return rows;
}

}  // namespace

DashboardFixture::DashboardFixture() {
    // Set before the container and router start, so any request they cause already has an answer.
    transport->handler = [this](const supabase::HttpRequest& request) {
        // While the rules are null this request falls through to the next branch and gets an empty
        // list, like every path that is not the callbacks table.
        if (request.url.path().endsWith(QStringLiteral("/rpc/attendance_rules")) && !attendanceRules.is_null()) {
            return supabase::test::jsonReply(200, attendanceRules);
        }
        if (!request.url.path().endsWith(QStringLiteral("/callbacks"))) {
            return supabase::test::jsonReply(200, Json::array());
        }
        // Handled before the "callbacks" failure below, so a test can let reading fail and marking
        // done succeed, or the reverse with "complete".
        if (request.method == "PATCH") {
            if (failing.contains(QStringLiteral("complete"))) {
                return supabase::test::jsonReply(500, {{"message", "The callbacks are resting."}});
            }
            // Cuts the id out of the filter: from "id=eq.c1&x=y" the first section leaves "c1&x=y"
            // and the second leaves "c1". Erasing that callback means the next read no longer
            // lists it.
            const QString id = supabase::test::decodedQuery(request).section(QStringLiteral("id=eq."), 1).section(QLatin1Char('&'), 0, 0);
            std::erase_if(callbacks, [&id](const DueCallback& callback) { return callback.id == id; });
            return supabase::test::jsonReply(200, Json::array());
        }
        if (failing.contains(QStringLiteral("callbacks"))) {
            return supabase::test::jsonReply(500, {{"message", "The callbacks are resting."}});
        }
        return supabase::test::jsonReply(200, callbackRows(callbacks));
    };
    startContainer({
        state::overrideWith(softphoneLineProvider, [] { return std::make_shared<FakeSoftphoneLine>(true); }),
        state::overrideWith(dashboard::callsProvider,
                            [this](state::Ref&) { return giveOrFail(&days, &failing, QStringLiteral("calls")); }),
        state::overrideWith(dashboard::bookingsProvider,
                            [this](state::Ref&) { return giveOrFail(&funnel, &failing, QStringLiteral("bookings")); }),
        state::overrideWith(dashboard::agentsProvider,
                            [this](state::Ref&) { return giveOrFail(&agents, &failing, QStringLiteral("agents")); }),
        state::overrideWith(dashboard::attendanceTodayProvider, [this](state::Ref&) {
            return giveOrFail(&attendance, &failing, QStringLiteral("attendance"));
        }),
        state::overrideWith(currentSessionProvider,
                            [this](state::Ref&) { return giveOrFail(&ownSession, &failing, QStringLiteral("session")); }),
    });
    startRouter({QStringLiteral("/"), QStringLiteral("/calling"), QStringLiteral("/reports"), QStringLiteral("/booking"),
                 QStringLiteral("/attendance")},
                QStringLiteral("/"));
}

// Must happen here: the members the overrides point into are destroyed before the base class's
// destructor runs.
DashboardFixture::~DashboardFixture() { closeScreen(); }

FakeSoftphoneLine& DashboardFixture::line() const {
    // The cast holds because the constructor overrides this provider with a FakeSoftphoneLine.
    return static_cast<FakeSoftphoneLine&>(container->notifier(softphoneLineProvider));
}

void DashboardFixture::setLine(SoftphoneLineState::Status status) {
    // Starts from a fresh state, so nothing but the status carries over from an earlier call.
    SoftphoneLineState next;
    next.status = status;
    line().set(next);
    settle();
}

void DashboardFixture::signInWith(AppRole role, const QString& name, bool withNumber) {
    Profile::Fields fields;
    fields.id = QStringLiteral("me");
    fields.fullName = name;
    fields.role = role;
    fields.presence = AgentPresence::available;
    fields.extension = QStringLiteral("204");
    if (withNumber) {
        fields.assignedNumberId = QStringLiteral("n1");
        fields.phoneNumber = QStringLiteral("+14155552671");
    }
    signInAs(Profile(fields));
}

DueCallback DashboardFixture::callback(const QString& id, int minutes, std::optional<QString> name,
                                       std::optional<QString> notes) {
    DueCallback callback;
    callback.id = id;
    // Counts from a fixed 15:00 UTC, not from the machine's clock: -120 gives 13:00 UTC and 45
    // gives 15:45, each then turned into local time.
    callback.scheduledFor = QDateTime(QDate(2026, 3, 5), QTime(15, 0), Qt::UTC).addSecs(minutes * 60).toLocalTime();
    callback.notes = std::move(notes);
    callback.contactName = std::move(name);
    callback.contactPhone = QStringLiteral("+14155550100");
    return callback;
}

AttendanceRecord DashboardFixture::session(const QString& id, const QDateTime& timeIn, std::optional<QDateTime> timeOut) {
    AttendanceRecord record;
    record.id = id;
    record.userId = QStringLiteral("user-") + id;
    record.date = QDateTime(timeIn.toLocalTime().date(), QTime(0, 0));
    record.timeIn = timeIn;
    record.timeOut = timeOut;
    // The end time alone decides the status. An open session also keeps totalHours unset, while a
    // closed one gets the exact fraction: 5400 seconds become 1.5 hours.
    record.status = timeOut ? AttendanceStatus::completed : AttendanceStatus::active;
    record.fullName = QStringLiteral("Agent ") + id;
    record.role = AppRole::agent;
    record.presence = AgentPresence::available;
    if (timeOut) {
        record.totalHours = timeIn.secsTo(*timeOut) / 3600.0;
    }
    return record;
}

}  // namespace zelmo::test
