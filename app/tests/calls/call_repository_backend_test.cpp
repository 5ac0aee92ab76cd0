/*
 * Runs CallRepository and the users provider against a live test backend, so that filters, paging,
 * read rules and change streams are checked where they take effect. Rows are written straight into
 * the database as its owner, then read through clients signed in as an agent, admin or super
 * admin. Each test makes its own agents; their ids are gathered in the fixture, and their call
 * logs are deleted at teardown. Expected totals are counted in the tests and compared with the
 * repository's. Waiting is done by pumping the event loop until a condition holds.
 */
#include "../support/failure_of.h"
#include "gated_transport.h"

#include "supabase_testing/backend_database.h"
#include "supabase_testing/backend_test.h"
#include "supabase_testing/scratch_booking_category.h"
#include "testing/await.h"
#include "testing/event_loop.h"

#include "base/manual_clock.h"
#include "core/errors/app_failure.h"
#include "features/auth/application/session_controller.h"
#include "features/calls/data/call_repository.h"
#include "features/users/application/users_provider.h"
#include "shared/providers/database_revision_provider.h"
#include "shared/providers/supabase_client_provider.h"
#include "state/override.h"
#include "state/provider_container.h"
#include "supabase/memory_session_store.h"

#include <QMap>
#include <QSet>
#include <QUuid>

using namespace zelmo;
using zelmo::test::failureOf;
using zelmo::testing::await;
using zelmo::testing::BackendDatabase;
using zelmo::testing::pumpUntil;

namespace {

using namespace std::chrono_literals;

// Far from the rows of every other test and of the demo data.
const QDateTime kBase(QDate(2001, 2, 3), QTime(10, 0), Qt::UTC);

// Milliseconds are kept because some tests place rows one millisecond outside a bound.
QString iso(const QDateTime& time) { return time.toUTC().toString(Qt::ISODateWithMs); }

QStringList idsOf(const std::vector<CallLog>& calls) {
    QStringList ids;
    for (const CallLog& call : calls) {
        ids.append(call.id);
    }
    return ids;
}

// The figures of listed calls, counted here.
CallHistoryTotals tally(const std::vector<CallLog>& calls) {
    CallHistoryTotals totals;
    for (const CallLog& call : calls) {
        ++totals.total;
        ++(call.isInbound() ? totals.inbound : totals.outbound);
        // A call without a talk time adds nothing to the sum.
        totals.talkSeconds += call.talkTimeSeconds.value_or(0);
    }
    return totals;
}

QStringList idsOf(const std::vector<Recording>& recordings) {
    QStringList ids;
    for (const Recording& recording : recordings) {
        ids.append(recording.id);
    }
    return ids;
}

class CallRepositoryBackendTest : public zelmo::testing::BackendTest {
protected:
    // Owns its client, so a repository built on client.get() must not outlive the User.
    struct User {
        std::unique_ptr<supabase::SupabaseClient> client;
        QString id;
        QString name;
    };

    // Removes the call logs of the agents made by freshAgent. The ids go in as one array literal
    // of the form {id1,id2}, and with no agents there is nothing to delete.
    void TearDown() override {
        if (!m_userIds.isEmpty()) {
            BackendDatabase::query("delete from public.call_logs where user_id = any($1::uuid[])",
                                   {QStringLiteral("{%1}").arg(m_userIds.join(QLatin1Char(',')))});
        }
    }

    // A new agent of its own, so that what the agent may read is exactly what the test made.
    User freshAgent(const QString& name, std::shared_ptr<supabase::HttpTransport> transport = nullptr) {
        const QString password = QStringLiteral("pw-") + uniqueTag();
        const QString email = BackendDatabase::createAccount(password, name, QStringLiteral("agent"));
        supabase::ClientOptions options;
        options.sessionStore = std::make_shared<supabase::MemorySessionStore>();
        options.transport = std::move(transport);
        User user{std::make_unique<supabase::SupabaseClient>(QUrl(m_url), m_key, options), {}, name};
        user.id = await(user.client->auth().signInWithPassword(email, password)).userId();
        m_userIds.append(user.id);
        return user;
    }

    // Inserts a call log as the database owner (clients never write them); returns its id.
    static QString insertCall(const Json& row) {
        // Only the keys present in the row are named as columns, so the rest get the table's
        // defaults. Naming every column would insert the nulls that json_populate_record leaves
        // for absent keys.
        QStringList columns;
        for (const auto& item : row.items()) {
            columns.append(QString::fromStdString(item.key()));
        }
        // json_populate_record converts each JSON value to its column's type. The column list is
        // placed twice, at both %1 marks, so the two sides stay in the same order.
        const QString sql = QStringLiteral("insert into public.call_logs (%1) select %1 from "
                                           "json_populate_record(null::public.call_logs, $1::json) returning id")
                                .arg(columns.join(QStringLiteral(", ")));
        return BackendDatabase::query(sql.toUtf8().constData(), {QString::fromStdString(row.dump())}).value(0).value(0);
    }

    // The three fixed fields are written after `extra` and win over fields of the same name in it.
    static Json call(const QString& userId, const char* status, const QDateTime& startedAt, Json extra = Json::object()) {
        extra["user_id"] = userId.toStdString();
        extra["status"] = status;
        extra["started_at"] = iso(startedAt).toStdString();
        return extra;
    }

    // A missing expiry travels as empty text, which nullif turns back into null before the cast;
    // casting empty text to a timestamp would fail. The random path keeps the recordings apart,
    // and the fixed 2048 bytes are what a later test reads as "2 KB".
    static QString insertRecording(const QString& callId, const QDateTime& createdAt,
                                   const std::optional<QDateTime>& expiresAt = std::nullopt) {
        return BackendDatabase::query(
                   "insert into public.recordings (call_log_id, storage_path, file_size, created_at, expires_at) "
                   "values ($1::uuid, gen_random_uuid()::text || '/audio.wav', 2048, $2::timestamptz, "
                   "nullif($3::text, '')::timestamptz) "
                   "returning id",
                   {callId, iso(createdAt), expiresAt ? iso(*expiresAt) : QString()})
            .value(0)
            .value(0);
    }

    // Filled by freshAgent, read by TearDown. Rows of a user who is not in here are left behind.
    QStringList m_userIds;
};

TEST_F(CallRepositoryBackendTest, HistoryFiltersDateEdgesAndScoping) {
    const User a = freshAgent(QStringLiteral("Avery Agent"));
    const User b = freshAgent(QStringLiteral("Blake Agent"));
    const auto superAdmin = signedIn(QStringLiteral("super_admin"));
    const QString tag = uniqueTag();
    const QString contact = BackendDatabase::query(
        "insert into public.contacts (full_name) values ($1) returning id", {QStringLiteral("Cora ") + tag})[0][0];
    const zelmo::testing::ScratchBookingCategory category(tag);  // removes the booking before the agents go
    const QString booking = BackendDatabase::query(
        "insert into public.bookings (reference, name, category_id, agent_id) values ($1, $1, $2::uuid, $3::uuid) returning id",
        {tag, category.id(), a.id})[0][0];

    // The window is two hours long. Two calls lie exactly on its edges and two more one
    // millisecond outside, so a bound that is exclusive or loses its milliseconds changes the
    // expected lists.
    const QDateTime from = kBase;
    const QDateTime to = kBase.addSecs(2 * 3600);
    const QString first = insertCall(call(a.id, "completed", from,
                                          {{"direction", "inbound"}, {"from_number", "+15550001001"},
                                           {"to_number", "+15550009999"}, {"talk_time_seconds", 30},
                                           {"contact_id", contact.toStdString()}, {"booking_id", booking.toStdString()}}));
    const QString middle = insertCall(call(a.id, "no_answer", from.addSecs(3600), {{"direction", "outbound"}}));
    const QString last = insertCall(call(a.id, "completed", to, {{"direction", "outbound"}}));
    const QString before = insertCall(call(a.id, "ringing", from.addMSecs(-1), {{"direction", "inbound"}}));
    const QString after = insertCall(call(a.id, "failed", to.addMSecs(1)));
    const QString others = insertCall(call(b.id, "completed", from.addSecs(60)));

    const CallRepository mine(a.client.get());
    const QStringList all{after, last, middle, first, before};
    EXPECT_EQ(idsOf(await(mine.history(a.id))), all) << "newest first";
    // No user filter is sent here; the result stays the same because the backend's read rule
    // limits the agent. Asking for a colleague's calls likewise gives an empty list, not an error.
    EXPECT_EQ(idsOf(await(mine.history(std::nullopt))), all) << "an agent reads only his own calls";
    EXPECT_TRUE(await(mine.history(b.id)).empty());

    const struct {
        const char* name;
        CallHistoryQuery query;
        QStringList expected;
    } cases[] = {
        {"inbound", {.direction = QStringLiteral("inbound")}, {first, before}},
        {"completed", {.status = CallStatus::completed}, {last, first}},
        {"both bounds inclusive, to the millisecond", {.from = from.toLocalTime(), .to = to.toLocalTime()}, {last, middle, first}},
        {"from only", {.from = from}, {after, last, middle, first}},
        {"to only", {.to = to}, {last, middle, first, before}},
        {"limit", {.limit = 2}, {after, last}},
        {"everything at once", {.direction = QStringLiteral("outbound"), .status = CallStatus::noAnswer, .from = from, .to = to},
         {middle}},
    };
    for (const auto& c : cases) {
        const std::vector<CallLog> listed = await(mine.history(a.id, c.query));
        EXPECT_EQ(idsOf(listed), c.expected) << c.name;
        // With a limit the list is cut to two rows, so its tally would not be comparable with the
        // totals of the filter.
        if (!c.query.limit) {
            EXPECT_EQ(await(mine.historyTotals(a.id, c.query)), tally(listed)) << "the figures of the same filters: " << c.name;
        }
    }

    const CallRepository supervisor(superAdmin.get());
    EXPECT_EQ(idsOf(await(supervisor.history(b.id))), QStringList{others});
    // Completed calls up to the lower edge leave only `first`, the one row with a contact and a
    // booking attached.
    const std::vector<CallLog> named = await(supervisor.history(a.id, {.status = CallStatus::completed, .to = from}));
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(named[0].contactName, QStringLiteral("Cora ") + tag);
    EXPECT_EQ(named[0].agentName, QStringLiteral("Avery Agent"));
    EXPECT_EQ(named[0].bookingReference, tag);
    EXPECT_EQ(named[0].talkTimeSeconds, 30);
    EXPECT_EQ(named[0].startedAt, from);
    EXPECT_EQ(named[0].displayName(), QStringLiteral("Cora ") + tag);

    // TearDown clears only call logs, so the contact has to be removed here.
    BackendDatabase::query("delete from public.contacts where id = $1::uuid", {contact});
}

TEST_F(CallRepositoryBackendTest, EveryCallPastTheRowCapIsListedAndCounted) {
    // The calls are inserted by one statement. Since call n starts n minutes after kBase and
    // talked n seconds, the talk time tells which call a row is.
    const User a = freshAgent(QStringLiteral("Mo Many"));
    // 1,203 calls, one a minute: every third inbound; call n talked n seconds.
    BackendDatabase::query("insert into public.call_logs (user_id, direction, status, started_at, talk_time_seconds) "
                           "select $1::uuid, case when n % 3 = 0 then 'inbound' else 'outbound' end, 'completed', "
                           "$2::timestamptz + make_interval(mins => n), n from generate_series(1, 1203) n",
                           {a.id, iso(kBase)});
    const CallRepository mine(a.client.get());
    const std::vector<CallLog> calls = await(mine.history(a.id));
    ASSERT_EQ(calls.size(), 1203u);
    EXPECT_EQ(calls.front().talkTimeSeconds, 1203) << "newest first";
    EXPECT_EQ(calls.back().talkTimeSeconds, 1);
    // 1203 / 3 = 401 calls are inbound and 802 outbound. The talk time is 1 + 2 + ... + 1203 =
    // 724,206 s, which is reached only if the rows past the first page are counted too.
    EXPECT_EQ(await(mine.historyTotals(a.id)), (CallHistoryTotals{1203, 401, 802, 1203 * 1204 / 2}));
    // The inbound calls are 3, 6, ..., 1203, which is three times the sum of 1 to 401: 241,803 s.
    EXPECT_EQ(await(mine.historyTotals(std::nullopt, {.direction = QStringLiteral("inbound")})),
              (CallHistoryTotals{401, 401, 0, 3 * 401 * 402 / 2}))
        << "an agent's figures cover only his own calls";
}

// Each number holds a character that has a meaning in SQL patterns or in the filter syntax, and
// the map leads from the number back to its row. The filler to_number contains none of the
// searched texts, so a hit must come from the number under test.
TEST_F(CallRepositoryBackendTest, SearchMatchesEveryCharacterLiterally) {
    const User a = freshAgent(QStringLiteral("Sam Search"));
    QMap<QString, QString> byNumber;
    for (const char* number : {"+1555%1", "+1555_1", "+1555*1", "+1555x1", "(555) 7", "5\"q\"5", "5\\5", "555 123"}) {
        byNumber[QString::fromUtf8(number)] =
            insertCall(call(a.id, "completed", kBase, {{"from_number", number}, {"to_number", "+10000000000"}}));
    }
    byNumber[QStringLiteral("ABC-9")] = insertCall(
        call(a.id, "completed", kBase, {{"direction", "inbound"}, {"from_number", "+1"}, {"to_number", "ABC-9"}}));

    const CallRepository repository(a.client.get());
    // Taken as a wildcard, "%", "_" or "*" would match far more than its one row. The comma is
    // looked for as a blank, letters match in either case, and the blanks around a search are
    // dropped. The entry that looks like filter syntax is plain text and finds nothing, as does
    // "5.5", whose dot is not a placeholder. "555" leaves out the three numbers without that run
    // of digits.
    const struct {
        const char* search;
        QStringList numbers;
    } cases[] = {
        {"%", {"+1555%1"}},
        {"5%1", {"+1555%1"}},
        {"_", {"+1555_1"}},
        {"*", {"+1555*1"}},
        {"555x", {"+1555x1"}},
        {"  555x1  ", {"+1555x1"}},
        {"(555)", {"(555) 7"}},
        {"\"q\"", {"5\"q\"5"}},
        {"\\", {"5\\5"}},
        {"555,123", {"555 123"}},
        {"abc", {"ABC-9"}},
        {"5.5", {}},
        {"1,to_number.neq.x),or=(id.neq.0", {}},
        {"555", {"+1555%1", "+1555_1", "+1555*1", "+1555x1", "(555) 7", "555 123"}},
    };
    for (const auto& c : cases) {
        // Compared as sets, because these calls share one start time and their order says nothing.
        QSet<QString> expected;
        for (const QString& number : c.numbers) {
            expected.insert(byNumber.value(number));
        }
        const QStringList found = idsOf(await(repository.history(a.id, {.search = QString::fromUtf8(c.search)})));
        EXPECT_EQ(QSet<QString>(found.begin(), found.end()), expected) << c.search;
        EXPECT_EQ(await(repository.historyTotals(a.id, {.search = QString::fromUtf8(c.search)})).total, expected.size())
            << "the figures search alike: " << c.search;
    }
}

// The history is read again once per change, never two reads at once: changes that arrive while one
// runs wait for it, then get one read each.
TEST_F(CallRepositoryBackendTest, WatchHistoryReadsAgainOneChangeAtATime) {
    // Picks out only the history reads, recognised by the table path and the foreign key named in
    // the select. The client's other requests, such as signing in, are not selected.
    auto gate = std::make_shared<test::GatedTransport>([](const supabase::HttpRequest& request) {
        return request.url.path().endsWith(QLatin1String("/call_logs")) &&
               request.url.query(QUrl::FullyDecoded).contains(QLatin1String("call_logs_user_id_fkey"));
    });
    const User a = freshAgent(QStringLiteral("Wren Watch"), gate);
    const QString old = insertCall(call(a.id, "completed", kBase));

    std::vector<std::vector<CallLog>> emissions;
    std::exception_ptr failure;
    const CallRepository repository(a.client.get());
    supabase::Subscription watch = repository.watchHistory(
        a.id, [&](std::vector<CallLog> calls) { emissions.push_back(std::move(calls)); },
        [&](std::exception_ptr error) { failure = error; });
    ASSERT_TRUE(pumpUntil([&] { return emissions.size() >= 2; })) << "the first read, then the stream's first rows";
    EXPECT_EQ(idsOf(emissions[0]), QStringList{old});
    EXPECT_EQ(gate->started(), 2);

    // A second stream on the same connection hears the same changes in the same order.
    int changesSeen = 0;
    supabase::StreamOptions options;
    options.table = QStringLiteral("call_logs");
    options.equals = std::make_pair(QStringLiteral("user_id"), supabase::FilterValue(a.id));
    const auto observer = a.client->stream(options, [&](const Json& rows) { changesSeen = int(rows.size()); });
    ASSERT_TRUE(pumpUntil([&] { return changesSeen == 1; }));

    // Closed only now, after the two opening reads have finished, so the next one to start is the
    // one held back.
    gate->close();
    QStringList added;
    for (int i = 1; i <= 3; ++i) {
        // Each call starts later than the one before, so prepending keeps the expected list newest
        // first.
        added.prepend(insertCall(call(a.id, "completed", kBase.addSecs(i))));
    }
    ASSERT_TRUE(pumpUntil([&] { return changesSeen == 4; }));
    // The wait is meant to run out: for 300 ms no fourth read may begin. The three started so far
    // are the two opening ones and the one now held.
    EXPECT_FALSE(pumpUntil([&] { return gate->started() > 3; }, 300)) << "later changes wait for the read in flight";
    EXPECT_EQ(gate->started(), 3);
    EXPECT_EQ(gate->mostInFlight(), 1);
    EXPECT_EQ(emissions.size(), 2u);

    gate->open();
    // Two earlier emissions and one for each of the three changes make five. The last read must
    // already contain every added call.
    ASSERT_TRUE(pumpUntil([&] { return emissions.size() >= 5; }));
    EXPECT_EQ(gate->started(), 5) << "one read per change";
    EXPECT_EQ(gate->mostInFlight(), 1);
    EXPECT_EQ(idsOf(emissions.back()), added + QStringList{old});
    EXPECT_FALSE(failure);

    // The observer's stream keeps running, so its fifth row proves that the change arrived; the
    // cancelled watch must neither read nor emit because of it.
    watch.cancel();
    insertCall(call(a.id, "completed", kBase.addSecs(10)));
    ASSERT_TRUE(pumpUntil([&] { return changesSeen == 5; }));
    EXPECT_FALSE(pumpUntil([&] { return emissions.size() > 5 || gate->started() > 5; }, 300)) << "cancelled";
}

TEST_F(CallRepositoryBackendTest, LiveCallsDropStaleRinging) {
    const User a = freshAgent(QStringLiteral("Lee Live"));
    const QDateTime now = kBase.addDays(10);
    // The repository judges staleness by this clock. It stands ten days after kBase, near the
    // rows' start times; by the real time even the 179 s call would long be stale.
    ManualClock clock(now);
    // One call lies a second inside the 180 s limit, the two after it a second outside. The held
    // and answered calls are far older but remain, as the limit concerns only calls still being
    // set up.
    const QString ringing179 = insertCall(call(a.id, "ringing", now.addSecs(-179)));
    insertCall(call(a.id, "ringing", now.addSecs(-181)));
    insertCall(call(a.id, "initiating", now.addSecs(-181)));
    const QString held = insertCall(call(a.id, "on_hold", now.addSecs(-1000)));
    const QString answered = insertCall(call(a.id, "answered", now.addSecs(-5 * 3600)));
    insertCall(call(a.id, "completed", now.addSecs(-10)));

    const CallRepository repository(a.client.get(), clock);
    std::vector<std::vector<CallLog>> emissions;
    // No user is named, so the agent's own read rule narrows the stream to these rows.
    supabase::Subscription watch = repository.watchActive(
        [&](std::vector<CallLog> calls) { emissions.push_back(std::move(calls)); },
        [](std::exception_ptr) { ADD_FAILURE() << "stream error"; });
    ASSERT_TRUE(pumpUntil([&] { return !emissions.empty(); }));
    EXPECT_EQ(idsOf(emissions.back()), (QStringList{ringing179, held, answered}));

    // A new call must appear through the stream alone and take its place at the front, being the
    // newest.
    const QString dialling = insertCall(call(a.id, "initiating", now.addSecs(-1)));
    ASSERT_TRUE(pumpUntil([&] { return idsOf(emissions.back()).contains(dialling); }));
    EXPECT_EQ(idsOf(emissions.back()), (QStringList{dialling, ringing179, held, answered}));
    // Leaving the live statuses takes a call off the list, though its row still exists.
    BackendDatabase::query("update public.call_logs set status = 'completed' where id = $1::uuid", {held});
    ASSERT_TRUE(pumpUntil([&] { return !idsOf(emissions.back()).contains(held); }));
    EXPECT_EQ(idsOf(emissions.back()), (QStringList{dialling, ringing179, answered}));

    const std::vector<CallLog> detailed = await(repository.activeWithDetail());
    EXPECT_EQ(idsOf(detailed), (QStringList{dialling, ringing179, answered}));
    EXPECT_EQ(detailed.front().agentName, QStringLiteral("Lee Live"));
    EXPECT_FALSE(emissions.back().front().agentName) << "the stream's rows carry no names";
}

// One reply stops at 1,000 rows; the totals and the live list must not.
TEST_F(CallRepositoryBackendTest, TotalsAndLiveListReadEveryPage) {
    const User a = freshAgent(QStringLiteral("Page Turner"));
    // Rows 1 to 1100 are answered and so live; after that, even rows are completed and odd ones
    // failed. Talk time is null for every seventh row and g % 4 otherwise, which mixes null, zero
    // and positive values in each group.
    BackendDatabase::query(
        "insert into public.call_logs (user_id, status, started_at, talk_time_seconds) "
        "select $1::uuid, case when g <= 1100 then 'answered' when g % 2 = 0 then 'completed' else 'failed' end, "
        "$2::timestamptz + g * interval '1 second', case when g % 7 = 0 then null else g % 4 end "
        "from generate_series(1, 1234) as g",
        {a.id, iso(kBase)});
    // Starts one millisecond before the period. Its 99 s would show up in the totals if the lower
    // bound let it in.
    insertCall(call(a.id, "completed", kBase.addMSecs(-1), {{"talk_time_seconds", 99}}));
    CallStats expected;
    for (int g = 1; g <= 1234; ++g) {
        // Repeats the insert's rule in C++, with null counted as zero.
        const int talk = g % 7 == 0 ? 0 : g % 4;
        ++expected.total;
        expected.talkSeconds += talk;
        // Talk time or the completed status makes a call answered. Row 1106 has a null talk time
        // but is completed, so it counts; row 8 is live with zero talk time and does not.
        expected.answered += (talk > 0 || (g > 1100 && g % 2 == 0)) ? 1 : 0;
    }

    const CallRepository repository(a.client.get());
    EXPECT_EQ(await(repository.statsSince(kBase.toLocalTime()), 60000), expected);

    const std::vector<CallLog> live = await(repository.activeWithDetail(), 60000);
    ASSERT_EQ(live.size(), 1100u);
    const QStringList ids = idsOf(live);
    // Distinct ids show that no row was read twice where one page ends and the next begins.
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), 1100);
    EXPECT_TRUE(std::is_sorted(live.begin(), live.end(),
                               [](const CallLog& x, const CallLog& y) { return x.startedAt > y.startedAt; }));
}

TEST_F(CallRepositoryBackendTest, RecordingsFollowTheCallersReadRule) {
    const User a = freshAgent(QStringLiteral("Avery Recorder"));
    const User b = freshAgent(QStringLiteral("Blake Recorder"));
    // The two calls of the first agent have different numbers, so a number search can tell their
    // recordings apart; the third belongs to a colleague and must stay out of the agent's lists.
    const QString callA1 = insertCall(call(a.id, "completed", kBase, {{"to_number", "+15551230001"}}));
    const QString callA2 = insertCall(call(a.id, "completed", kBase, {{"to_number", "+15559990002"}}));
    const QString callB = insertCall(call(b.id, "completed", kBase, {{"to_number", "+15551230003"}}));
    const QString older = insertRecording(callA1, kBase);
    const QString newer = insertRecording(callA2, kBase.addSecs(3600));
    const QString foreign = insertRecording(callB, kBase);

    const CallRepository mine(a.client.get());
    EXPECT_EQ(idsOf(await(mine.recordings())), (QStringList{newer, older}));
    EXPECT_EQ(idsOf(await(mine.recordings(std::nullopt, a.id))), (QStringList{newer, older}));
    EXPECT_TRUE(await(mine.recordings(std::nullopt, b.id)).empty());
    // The search covers the call's number and the agent's name, ignoring case and outer blanks.
    // Empty text is no filter.
    const struct {
        const char* search;
        QStringList expected;
    } searches[] = {
        {"  5551230001 ", {older}}, {"avery REC", {newer, older}}, {"", {newer, older}}, {"nobody", {}},
    };
    for (const auto& s : searches) {
        EXPECT_EQ(idsOf(await(mine.recordings(QString::fromLatin1(s.search)))), s.expected) << s.search;
    }

    // A super admin can read another user's recordings, with the agent's name filled in through
    // the embedded call. The plain admin below gets an empty list for the same kind of request.
    const auto superAdmin = signedIn(QStringLiteral("super_admin"));
    const std::vector<Recording> theirs = await(CallRepository(superAdmin.get()).recordings(std::nullopt, b.id));
    ASSERT_EQ(idsOf(theirs), QStringList{foreign});
    ASSERT_TRUE(theirs[0].call);
    EXPECT_EQ(theirs[0].call->agentName, QStringLiteral("Blake Recorder"));
    EXPECT_EQ(theirs[0].sizeLabel(), QStringLiteral("2 KB"));
    const auto admin = signedIn(QStringLiteral("admin"));
    EXPECT_TRUE(await(CallRepository(admin.get()).recordings(std::nullopt, a.id)).empty())
        << "admins hear only their own calls";
}

TEST_F(CallRepositoryBackendTest, PlaybackLinkAndHangupFailuresCarryTheFunctionsText) {
    const User a = freshAgent(QStringLiteral("Una Url"));
    const User b = freshAgent(QStringLiteral("Bo Url"));
    const QString foreign = insertRecording(insertCall(call(b.id, "completed", kBase)), kBase);
    // Ninety days after kBase is still in 2001, so this recording's retention is over by the real
    // date.
    const QString expired = insertRecording(insertCall(call(a.id, "completed", kBase)), kBase, kBase.addDays(90));
    const CallRepository mine(a.client.get());

    // The text for a random id is the yardstick for the next two checks. It must not be empty, or
    // they could pass by comparing nothing with nothing.
    const QString unknown = failureOf(mine.recordingUrl(QUuid::createUuid().toString(QUuid::WithoutBraces)));
    EXPECT_FALSE(unknown.isEmpty());
    // A colleague's recording gives the same text as one that does not exist, so the answer does
    // not reveal that it is there.
    EXPECT_EQ(failureOf(mine.recordingUrl(foreign)), unknown) << "a foreign id is told apart from no unknown one";
    EXPECT_EQ(failureOf(mine.recordingUrl(QStringLiteral("not-an-id"))), unknown);
    EXPECT_EQ(failureOf(mine.recordingUrl(expired)), QStringLiteral("This recording was deleted after its retention period."));

    // Only the id is filled in; the refusal must come from the backend's view of who owns the
    // call.
    CallLog theirs;
    theirs.id = insertCall(call(b.id, "answered", QDateTime::currentDateTimeUtc()));
    EXPECT_EQ(failureOf(mine.hangup(theirs)), QStringLiteral("You cannot end this call."));
}

// The agent filter's list: every profile not deleted, A to Z, loaded again on each database revision.
TEST_F(CallRepositoryBackendTest, UsersProviderListsEveryProfileAToZ) {
    const QString tag = uniqueTag();
    BackendDatabase::createAccount(QStringLiteral("pw-") + tag, QStringLiteral("Aa ") + tag, QStringLiteral("member"));
    const auto superAdmin = signedIn(QStringLiteral("super_admin"));
    // Holds the sink that the overridden provider receives when it is first built, so the test can
    // announce a new revision later. It stays empty until something listens.
    std::optional<state::StreamSink<int>> revision;
    state::ProviderContainer container({
        state::overrideWithValue(supabaseClientProvider, superAdmin.get()),
        state::overrideWithValue(currentProfileProvider, std::optional<Profile>()),
        state::overrideWith(databaseRevisionProvider,
                            [&](state::Ref&, state::StreamSink<int> sink) {
                                revision.emplace(sink);
                                sink.add(0);
                            }),
    });
    // Listens until a settled list is there and returns its names. Waiting for the refresh as well
    // matters after a revision, when the old list may still be on show while the new one loads. On
    // a timeout the failure is recorded and the names found so far are returned.
    const auto names = [&] {
        QStringList found;
        std::optional<state::AsyncValue<std::vector<Profile>>> users;
        auto subscription = container.listen(
            usersProvider, [&](const state::AsyncValue<std::vector<Profile>>& value) { users = value; }, true);
        EXPECT_TRUE(pumpUntil([&] { return users && !users->isLoading() && !users->isRefreshing(); }));
        if (users && users->hasValue()) {
            for (const Profile& profile : users->value()) {
                found.append(profile.fullName());
            }
        }
        return found;
    };
    const QStringList before = names();
    // The expected size comes from the database itself, since other accounts may exist beside
    // those made here.
    const qsizetype total = BackendDatabase::query("select count(*) from public.profiles where deleted_at is null")[0][0].toLongLong();
    EXPECT_EQ(before.size(), total) << "every role";
    EXPECT_TRUE(before.contains(QStringLiteral("Aa ") + tag));
    // Its absence now makes its presence later proof that the list was loaded again.
    EXPECT_FALSE(before.contains(QStringLiteral("Zz ") + tag));

    BackendDatabase::createAccount(QStringLiteral("pw-") + tag, QStringLiteral("Zz ") + tag, QStringLiteral("agent"));
    // The sink exists only if names() caused the revision provider to be built; without this check
    // an empty optional would be dereferenced.
    ASSERT_TRUE(revision);
    revision->add(1);
    const QStringList after = names();
    ASSERT_TRUE(after.contains(QStringLiteral("Zz ") + tag));
    // Only the relative order is checked, as other profiles may stand between or around the two.
    EXPECT_LT(after.indexOf(QStringLiteral("Aa ") + tag), after.indexOf(QStringLiteral("Zz ") + tag)) << "A to Z";
}

}  // namespace
