/*
 * Stands in for the backend of the call screens. The constructor routes requests to answer(),
 * replaces the users and live calls providers, starts container and router, and signs in a super
 * admin. answer() reads the fixture's members at the time of each request, so a test changes the
 * outcome by assigning them beforehand. Live calls bypass it: pushLive sends them into the sink
 * kept when the provider was built.
 */
#include "calls_ui_fixture.h"

#include "row_values.h"

#include "features/calls/application/active_calls_provider.h"
#include "features/users/application/users_provider.h"

#include "core/errors/app_failure.h"
#include "supabase/errors.h"

namespace zelmo::test {
namespace {

// As a coroutine it keeps the exception in the task, so the failure surfaces where the result is
// awaited. The pointers let a later load see the test's current values; both must outlive the
// task.
QCoro::Task<std::vector<Profile>> usersOf(const std::vector<Profile>* users, const bool* fail) {
    if (*fail) {
        throw AppFailure(QStringLiteral("Could not load the users."));
    }
    co_return *users;
}

}  // namespace

const QString CallsUiFixture::kOwnId = QStringLiteral("6f1e2d3c-0000-4000-8000-000000000001");
const QString CallsUiFixture::kOtherAgentId = QStringLiteral("6f1e2d3c-0000-4000-8000-000000000002");

// The varied number is the far side of the call: inbound puts it in from_number, outbound in
// to_number, and +12125550111 takes the other place. A recording id is enough to set is_recorded.
Json CallRow::toJson() const {
    const bool inbound = direction == QLatin1String("inbound");
    return {{"id", id.toStdString()},
            {"direction", direction.toStdString()},
            {"from_number", inbound ? number.toStdString() : "+12125550111"},
            {"to_number", inbound ? "+12125550111" : number.toStdString()},
            {"status", status.toStdString()},
            {"started_at", timeOrNull(startedAt)},
            {"answered_at", timeOrNull(answeredAt)},
            {"ended_at", timeOrNull(endedAt)},
            {"duration_seconds", durationSeconds ? Json(*durationSeconds) : Json(nullptr)},
            {"talk_time_seconds", talkTimeSeconds ? Json(*talkTimeSeconds) : Json(nullptr)},
            {"is_recorded", isRecorded || recordingId.has_value()},
            {"recording_id", textOrNull(recordingId)},
            {"disposition", textOrNull(disposition)},
            {"contact", nameOrNull(contactName, "full_name")},
            {"agent", nameOrNull(agentName, "full_name")},
            {"bookings", nameOrNull(bookingReference, "reference")}};
}

// Goes through the same map as a backend row, so pushed and loaded calls are parsed alike.
CallLog CallRow::toCallLog(const QDateTime& now) const { return CallLog::fromMap(toJson(), now); }

CallsUiFixture::CallsUiFixture(const QString& initialLocation) : ScreenFixture(kOwnId) {
    // Installed before the container starts, so that early requests already find it.
    transport->handler = [this](const supabase::HttpRequest& request) { return answer(request); };
    startContainer({
        state::overrideWith(usersProvider, [this](state::Ref&) { return usersOf(&users, &usersFail); }),
        state::overrideWith(activeCallsProvider,
                            [this](state::Ref&, state::StreamSink<std::vector<CallLog>> sink) {
                                // Kept for pushLive. The empty list gives listeners a first value
                                // instead of leaving them waiting.
                                liveSink = sink;
                                sink.add({});
                            }),
    });
    startRouter({QStringLiteral("/"), QStringLiteral("/call-history"), QStringLiteral("/active-calls"),
                 QStringLiteral("/calling"), QStringLiteral("/sms")},
                initialLocation);
    signIn(AppRole::superAdmin);
}

// Something must have listened to activeCallsProvider first, or there is no sink. The assertion
// leaves this function, not the calling test.
void CallsUiFixture::pushLive(const std::vector<CallLog>& calls) {
    ASSERT_TRUE(liveSink.has_value());
    liveSink->add(calls);
    settle();
}

// Checks run from failure to default: unreachable paths, then canned replies, then tables. Canned
// replies ignore the HTTP method, so one for the analysis path answers its reads as well as its
// updates.
supabase::HttpResponse CallsUiFixture::answer(const supabase::HttpRequest& request) {
    const QString path = request.url.path();
    for (const QString& down : unreachable) {
        if (path.endsWith(down)) {
            throw supabase::NetworkError(QStringLiteral("connection refused"));
        }
    }
    for (const auto& [end, reply] : functionReplies) {
        if (path.endsWith(end)) {
            return reply;
        }
    }
    if (path.endsWith(QStringLiteral("/call_logs"))) {
        const QString query = supabase::test::decodedQuery(request);
        // The status filter is tested first, so it decides even if the query also embeds contacts.
        if (query.contains(QStringLiteral("status=in."))) {
            return supabase::test::jsonReply(200, liveRows);
        }
        if (!query.contains(QStringLiteral("contact:contacts"))) {
            return supabase::test::jsonReply(200, todayRows);
        }
        return supabase::test::jsonReply(200, historyRows);
    }
    if (path.endsWith(QStringLiteral("/rpc/call_history_summary"))) {
        return supabase::test::jsonReply(200, historyTotals);
    }
    // Reads only; an update without a canned reply falls through to the empty object and leaves
    // analysisRows unchanged.
    if (path.endsWith(QStringLiteral("/conversation_ai_analysis")) && request.method == "GET") {
        return supabase::test::jsonReply(200, analysisRows);
    }
    return supabase::test::jsonReply(200, Json::object());
}

}  // namespace zelmo::test
