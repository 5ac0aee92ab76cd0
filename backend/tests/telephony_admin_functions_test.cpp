// "search-numbers", "buy-number", "release-number", "sync-numbers" and "telnyx-diagnostics" against
// the provider stand-in: what reaches the provider, what each kind of provider failure gives, and
// how purchases and releases that went wrong half-way are put right.
#include "telephony_admin_fixture.h"

#include <testing/event_loop.h>

#include <QNetworkReply>

#include <cstdio>
#include <unistd.h>

namespace zelmo::backend_tests {
namespace {

using std::chrono::milliseconds;

// Expected with a 502 for a provider's 500, a dropped connection, a time-out and a failed sync
// page alike, so these outcomes can't be told apart by the text.
const QString kNotResponding = QStringLiteral("The telephony provider is not responding. Try again shortly.");
// Covers both 401 and 403 from the provider. As a function error it comes with 502; in the
// diagnostics it is the detail of a failed check instead.
const QString kKeyRefused = QStringLiteral("Telnyx refused the API key. Check TELNYX_API_KEY.");

// A reply object without "error" gives an empty string, so a wrong answer shows up as a failed
// comparison and not as an exception.
QString errorOf(const Reply& reply) { return QString::fromStdString(reply.json().value("error", std::string())); }

// What the process writes to its standard error while the object lives.
class StderrCapture {
public:
    // Works on descriptor 2 itself, so it catches output however the process writes it. The flush
    // comes first, so text buffered earlier still goes to the old target, and dup keeps that
    // target open for restore().
    StderrCapture() : m_file(std::tmpfile()) {
        std::fflush(stderr);
        m_saved = dup(2);
        dup2(fileno(m_file), 2);
    }
    // Gives standard error back when an ASSERT leaves the test early. After take() it finds
    // nothing left to do.
    ~StderrCapture() { restore(); }
    // Ends the capture as well as reading it: whatever is written later goes to the real standard
    // error and is missing from the result.
    QByteArray take() {
        restore();
        // The duplicated descriptor shares its file offset with m_file, so after the writes the
        // position is at the end. Without the rewind the loop would read nothing.
        std::rewind(m_file);
        QByteArray text;
        char buffer[4096];
        while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, m_file)) {
            // The length is passed along, so a zero byte in the output does not cut the text
            // short.
            text.append(buffer, qsizetype(n));
        }
        return text;
    }

private:
    // Called by both take() and the destructor. Setting m_saved to -1 makes the second call a
    // no-op, where a repeated dup2 and close would act on a descriptor number that may belong to
    // something else by then. The flush has to come before the switch, or buffered text would miss
    // the file.
    void restore() {
        if (m_saved >= 0) {
            std::fflush(stderr);
            dup2(m_saved, 2);
            close(m_saved);
            m_saved = -1;
        }
    }
    std::FILE* m_file;
    // Duplicate of the original descriptor 2, or -1 once that has been put back.
    int m_saved = -1;
};

// Crosses the five functions with four callers who lack the role: no session gives 401, a
// signed-in user of a lower role gives 403 with a text naming the rule.
TEST_F(TelephonyAdminTest, OnlySignedInSuperAdminsMayUseTheFunctions) {
    account({1});
    // The bodies are filled in, with the confirmation for a release and a number that is for sale
    // for a purchase, so that a refusal is down to the caller and not to missing input.
    const std::pair<const char*, Json> calls[] = {{"search-numbers", Json::object()},
                                                  {"buy-number", {{"phone_number", number(1).toStdString()}}},
                                                  {"release-number", {{"phone_number_id", "8d6b1f0e-0000-4000-8000-000000000000"}, {"confirm", true}}},
                                                  {"sync-numbers", Json::object()},
                                                  {"telnyx-diagnostics", {{"action", "balance"}}}};
    for (const auto& [function, body] : calls) {
        for (const auto& [who, status] : {std::pair{"", 401}, std::pair{"member", 403}, std::pair{"agent", 403}, std::pair{"admin", 403}}) {
            SCOPED_TRACE(std::string(function) + " as " + who);
            const Reply reply = call(QLatin1String(function), body, QLatin1String(who));
            EXPECT_EQ(reply.status, status) << reply.body.constData();
            if (status == 403) {
                EXPECT_TRUE(errorOf(reply).startsWith(QLatin1String("Only super admins"))) << reply.body.constData();
            }
        }
    }
    // The role is checked before the provider is contacted: twenty refused calls leave no request
    // behind, not even the balance query.
    EXPECT_TRUE(provider->records().empty());
}

TEST_F(TelephonyAdminTest, SearchSendsEachFilterAsOneEncodedValue) {
    account({1, 2});
    // Space, dot, apostrophe, hyphen and non-ASCII letters are all accepted in a town name and
    // have to survive the encoding unchanged.
    const QString locality = QStringLiteral("St. Mary's-Ville Ñandú");
    const Reply found = call(QStringLiteral("search-numbers"),
                             {{"country_code", "US"}, {"area_code", "646"}, {"locality", locality.toStdString()},
                              {"number_type", "local"}, {"features", {"voice", "sms"}}});
    ASSERT_EQ(found.status, 200) << found.body.constData();
    ASSERT_EQ(provider->records().size(), 1u);
    // Compared as an ordered list of decoded pairs, because the features key appears once per
    // feature and a map would lose one of the two. The limit of 50 is what the function adds when
    // the body names none.
    const std::vector<std::pair<QString, QString>> expected = {
        {"filter[country_code]", "US"},         {"filter[national_destination_code]", "646"}, {"filter[locality]", locality},
        {"filter[phone_number_type]", "local"}, {"filter[features][]", "voice"},              {"filter[features][]", "sms"},
        {"filter[limit]", "50"}};
    EXPECT_EQ(provider->records()[0].queryItems, expected);

    // No number is for sale in that town, so search it by area code alone for the answer's shape.
    const Reply listed = call(QStringLiteral("search-numbers"), {{"area_code", "646"}});
    const Json numbers = listed.json()["numbers"];
    ASSERT_EQ(numbers.size(), 2u);
    // Costs stay decimal strings as they pass through, so "1.50" keeps its trailing zero. The
    // missing mms feature is reported as false, not left out.
    EXPECT_EQ(numbers[0], (Json{{"phone_number", number(1).toStdString()}, {"region", "New York, NY"}, {"number_type", "local"},
                                {"supports_voice", true}, {"supports_sms", true}, {"supports_mms", false},
                                {"upfront_cost", "1.00"}, {"monthly_cost", "1.50"}, {"currency", "USD"}}));

    // Input that is not a filter value never reaches the provider.
    const Json refused[] = {{{"locality", "New York&filter[limit]=100"}}, {{"locality", "a=b"}}, {{"locality", "x#y"}},
                            {{"locality", "100%"}},                       {{"locality", "One+Two"}},
                            {{"locality", std::string(65, 'a')}},       {{"area_code", "64"}},  {{"area_code", "6460"}},
                            {{"area_code", "6a6"}},                       {{"country_code", "CA"}},
                            {{"number_type", "mobile"}},                  {{"features", {"fax"}}}, {{"features", "voice"}},
                            {{"limit", 0}},                               {{"locality", 12}}};
    // The bodies cover characters with a meaning in a query string (& = # % +), a town name of 65
    // characters, area codes of two and four digits, values outside the accepted choices, and
    // wrong types such as a plain string where features needs a list.
    for (const Json& body : refused) {
        SCOPED_TRACE(body.dump());
        const Reply reply = call(QStringLiteral("search-numbers"), body);
        EXPECT_EQ(reply.status, 400);
        EXPECT_FALSE(errorOf(reply).isEmpty());
    }
    // The two are the accepted searches above; the refused bodies added none.
    EXPECT_EQ(provider->records().size(), 2u);
}

// Runs the failures through search-numbers, then a time-out, then a missing key, while capturing
// the log. The gateway lives in this process, so its log lines land in the same capture as the
// test's own.
TEST_F(TelephonyAdminTest, ProviderFailuresGiveOneTextEachAndTheKeyNeverShows) {
    account({1});
    // 318 characters with a newline, a tab and a bell among them. The expected text has a space
    // for each of the three and is cut to 200: 18 characters up to the first x, 181 x and the
    // ellipsis.
    const std::string longDetail = "Line one\nline\ttwo\x07" + std::string(300, 'x');
    struct Case {
        const char* name;
        telsim::ScriptedFailures::Failure failure;
        // How many requests to the path meet the failure. The dropped connection has two, so that
        // a second attempt is dropped as well and can't turn the case into a success.
        int count;
        int status;
        QString error;
    };
    const auto scripted = [](std::optional<int> status, QString detail = {}) {
        telsim::ScriptedFailures::Failure failure(status);
        failure.detail = std::move(detail);
        return failure;
    };
    telsim::ScriptedFailures::Failure dropped;
    dropped.drop = true;
    // Refusals of the key and outages become 502, since the caller can't mend them by changing the
    // request. Other refusals, 404 included, become 422 and carry the provider's own detail,
    // tidied and shortened.
    const Case cases[] = {
        {"key refused", scripted(401), 1, 502, kKeyRefused},
        {"key forbidden", scripted(403), 1, 502, kKeyRefused},
        {"provider error", scripted(500), 1, 502, kNotResponding},
        {"dropped connection", dropped, 2, 502, kNotResponding},
        {"refused with detail", scripted(422, QString::fromStdString(longDetail)), 1, 422,
         QStringLiteral("Line one line two ") + QString(181, u'x') + QChar(0x2026)},
        {"refused without detail", scripted(404), 1, 422, QStringLiteral("A failure scripted for this path.")},
    };
    StderrCapture log;
    std::vector<Reply> replies;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Scripts for one path are used up in turn, so a count larger than the requests made would
        // spill over into the next case.
        provider->failures().script(QStringLiteral("/v2/available_phone_numbers"), c.count, c.failure);
        const Reply reply = call(QStringLiteral("search-numbers"), Json::object());
        EXPECT_EQ(reply.status, c.status) << reply.body.constData();
        EXPECT_EQ(errorOf(reply), c.error);
        replies.push_back(reply);
    }

    // No answer within the time-out.
    provider->failures().script(QStringLiteral("/v2/available_phone_numbers"), 1, {std::nullopt, milliseconds(60000)});
    QNetworkReply* slow = start(QStringLiteral("search-numbers"), Json::object());
    ASSERT_TRUE(testing::pumpUntil([this] { return clock.pendingTimers() >= 2; }));
    // Reaches the 10 s time-out while the 60 s answer is still outstanding.
    clock.advance(kTimeout);
    const Reply timedOut = finish(slow);
    EXPECT_EQ(timedOut.status, 502);
    EXPECT_EQ(errorOf(timedOut), kNotResponding);
    replies.push_back(timedOut);
    // Brings the clock to 70 s, past the delayed answer, so its timer is not left pending for what
    // follows.
    clock.advance(milliseconds(60000));

    // No key: nothing is sent.
    const int sent = int(provider->records().size());
    // The gateway is already running, so the 503 answers below also show that a removed key file
    // takes effect without a restart.
    QFile::remove(QDir(gateway->stateDir()).filePath(QStringLiteral("secrets/TELNYX_API_KEY")));
    for (const auto& [function, body] : {std::pair{"search-numbers", Json::object()}, std::pair{"sync-numbers", Json::object()},
                                         std::pair{"buy-number", Json{{"phone_number", number(1).toStdString()}}},
                                         std::pair{"telnyx-diagnostics", Json{{"action", "balance"}}}}) {
        SCOPED_TRACE(function);
        const Reply reply = call(QLatin1String(function), body);
        EXPECT_EQ(reply.status, 503);
        EXPECT_EQ(errorOf(reply), QStringLiteral("TELNYX_API_KEY is not set on the server."));
    }
    EXPECT_EQ(int(provider->records().size()), sent);

    // Taken after the last call, so the capture spans the failures, the time-out and the calls
    // without a key.
    const QByteArray written = log.take();
    for (const Reply& reply : replies) {
        EXPECT_FALSE(reply.body.contains(kApiKey));
    }
    EXPECT_FALSE(written.contains(kApiKey));
    for (const telsim::ProviderApi::Record& record : provider->records()) {
        EXPECT_TRUE(record.keyValid);
        EXPECT_FALSE(record.authorization.contains(QLatin1String(kApiKey)));
    }
}

TEST_F(TelephonyAdminTest, BuyTakesThePriceFromTheProviderAndTheProfilesFromTheSettings) {
    account({1, 2, 3});
    useTestProfiles();
    // The price in the body is a decoy: the row must end up with the provider's 1.50 and not with
    // 0.01.
    const Reply bought = call(QStringLiteral("buy-number"),
                              {{"phone_number", number(1).toStdString()}, {"monthly_cost", "0.01"}, {"currency", "USD"}});
    ASSERT_EQ(bought.status, 200) << bought.body.constData();
    EXPECT_EQ(bought.json()["phone_number"], number(1).toStdString());
    EXPECT_EQ(column(1, "status"), QStringLiteral("active"));
    // The column's text form has four decimals, hence 1.5000 for the provider's "1.50".
    EXPECT_EQ(column(1, "monthly_cost"), QStringLiteral("1.5000"));
    EXPECT_EQ(column(1, "connection_id"), QStringLiteral("conn-") + tag);
    EXPECT_EQ(column(1, "messaging_profile_id"), QStringLiteral("mp-") + tag);
    const Json owned = provider->account().data()["owned_numbers"];
    ASSERT_EQ(owned.size(), 1u);
    // The provider's own id is stored with the row; a later release depends on it to name the
    // number there.
    EXPECT_EQ(column(1, "telnyx_number_id").toStdString(), owned[0]["id"].get<std::string>());
    EXPECT_EQ(owned[0]["messaging_profile_id"], ("mp-" + tag).toStdString());
    // 100.00 less the upfront 1.00 and the first month's 1.50.
    EXPECT_EQ(provider->account().data()["balance"]["balance"], "97.50");
    EXPECT_FALSE(column(1, "purchased_at").isEmpty());

    // Both refusals that follow, the duplicate and the malformed number, must be decided before a
    // request goes out, so the count stays as it is here.
    const int sent = int(provider->records().size());
    const Reply again = call(QStringLiteral("buy-number"), {{"phone_number", number(1).toStdString()}});
    EXPECT_EQ(again.status, 409);
    EXPECT_EQ(errorOf(again), QStringLiteral("That phone number is already in this account."));
    EXPECT_EQ(call(QStringLiteral("buy-number"), {{"phone_number", "212-555-0100"}}).status, 400);
    EXPECT_EQ(int(provider->records().size()), sent);

    // Number 9 is well formed but not among the three for sale, so the purchase fails with 422 and
    // leaves no row ("-").
    const Reply gone = call(QStringLiteral("buy-number"), {{"phone_number", number(9).toStdString()}});
    EXPECT_EQ(gone.status, 422);
    EXPECT_EQ(column(9, "status"), QStringLiteral("-"));

    // A refused order leaves no row behind.
    provider->failures().script(QStringLiteral("/v2/number_orders"), 1, {422});
    EXPECT_EQ(call(QStringLiteral("buy-number"), {{"phone_number", number(2).toStdString()}}).status, 422);
    EXPECT_EQ(column(2, "status"), QStringLiteral("-"));

    // A released row is taken back without what it had before.
    client.sql(QStringLiteral("insert into phone_numbers (phone_number, status, caller_id_name, assigned_user_id) "
                              "values ('%1', 'released', 'Old name', null)")
                   .arg(number(3)));
    ASSERT_EQ(call(QStringLiteral("buy-number"), {{"phone_number", number(3).toStdString()}}).status, 200);
    EXPECT_EQ(column(3, "status"), QStringLiteral("active"));
    // An empty text stands for null here: the old caller name is gone, while the row itself is
    // reused.
    EXPECT_EQ(column(3, "caller_id_name"), QString());
}

// Covers the purchase whose outcome the gateway can't know: the provider carried it out but
// answered after the time-out.
TEST_F(TelephonyAdminTest, APurchaseAnsweredTooLateIsBroughtInByTheNextSync) {
    account({1});
    useTestProfiles();
    telsim::ScriptedFailures::Failure late(std::nullopt, milliseconds(30000));
    late.applyLate = true;
    provider->failures().script(QStringLiteral("/v2/number_orders"), 1, late);
    QNetworkReply* buying = start(QStringLiteral("buy-number"), {{"phone_number", number(1).toStdString()}});
    // Waits for the order to have taken effect as well as for both timers. With the timers alone,
    // the time-out could strike before the number is owned, which would be a different case.
    ASSERT_TRUE(testing::pumpUntil([this] { return !provider->account().data()["owned_numbers"].empty() && clock.pendingTimers() >= 2; }));
    clock.advance(kTimeout);
    const Reply timedOut = finish(buying);
    EXPECT_EQ(timedOut.status, 502);
    EXPECT_EQ(errorOf(timedOut), kNotResponding);
    // Unlike a refused order, whose row is removed, an unanswered one keeps its row as pending,
    // since the number may have been bought.
    EXPECT_EQ(column(1, "status"), QStringLiteral("pending"));
    // The clock is now at 40 s, past the late answer, so nothing of the first call is still
    // waiting when the sync starts.
    clock.advance(milliseconds(30000));

    // Has to precede the sync, which marks rows as released when the provider does not list them;
    // other numbers in the database would be hit too.
    mirrorOtherNumbers();
    const Reply synced = call(QStringLiteral("sync-numbers"), Json::object());
    ASSERT_EQ(synced.status, 200) << synced.body.constData();
    // The pending row is matched by its phone number and completed, so it does not count as added.
    EXPECT_EQ(synced.json()["added"], 0);
    EXPECT_EQ(synced.json()["released"], 0);
    EXPECT_EQ(column(1, "status"), QStringLiteral("active"));
    EXPECT_EQ(column(1, "telnyx_number_id").toStdString(), provider->account().data()["owned_numbers"][0]["id"].get<std::string>());
}

// Follows two bought numbers: the first is released normally and then again, the second is
// released at the provider while the answer gets lost.
TEST_F(TelephonyAdminTest, ReleasesAreDoneOnceAndOneLostOnTheWayIsMarkedBySync) {
    account({1, 2});
    useTestProfiles();
    ASSERT_EQ(call(QStringLiteral("buy-number"), {{"phone_number", number(1).toStdString()}}).status, 200);
    ASSERT_EQ(call(QStringLiteral("buy-number"), {{"phone_number", number(2).toStdString()}}).status, 200);
    const QString first = value(QStringLiteral("select id from phone_numbers where phone_number = '%1'").arg(number(1)));
    const QString second = value(QStringLiteral("select id from phone_numbers where phone_number = '%1'").arg(number(2)));
    // Fills the two columns a release should clear, so that finding them empty afterwards proves
    // something.
    client.sql(QStringLiteral("update phone_numbers set caller_id_name = 'Line', assigned_user_id = '%1' where id = '%2'")
                   .arg(userId(QStringLiteral("agent2")), first));

    // The confirmation must be the boolean true: leaving it out and sending the string "yes" are
    // both refused with 400. An unknown id gives 404 even when confirmed.
    EXPECT_EQ(call(QStringLiteral("release-number"), {{"phone_number_id", first.toStdString()}}).status, 400);
    EXPECT_EQ(call(QStringLiteral("release-number"), {{"phone_number_id", first.toStdString()}, {"confirm", "yes"}}).status, 400);
    EXPECT_EQ(call(QStringLiteral("release-number"), {{"phone_number_id", "8d6b1f0e-0000-4000-8000-000000000000"}, {"confirm", true}}).status,
              404);

    const Reply released = call(QStringLiteral("release-number"), {{"phone_number_id", first.toStdString()}, {"confirm", true}});
    ASSERT_EQ(released.status, 200) << released.body.constData();
    EXPECT_EQ(column(1, "status"), QStringLiteral("released"));
    EXPECT_EQ(column(1, "assigned_user_id"), QString());
    EXPECT_EQ(column(1, "caller_id_name"), QString());
    // Releasing the same row again succeeds without another request to the provider, so a repeated
    // click does no harm.
    const int sent = int(provider->records().size());
    EXPECT_EQ(call(QStringLiteral("release-number"), {{"phone_number_id", first.toStdString()}, {"confirm", true}}).status, 200);
    EXPECT_EQ(int(provider->records().size()), sent);

    // Done at the provider, but the answer is lost: the row stays until the next sync.
    telsim::ScriptedFailures::Failure lost;
    // Together the two flags mean that the release is carried out and the connection then dropped
    // without an answer. It is scripted for two requests, so a second attempt gets no answer
    // either.
    lost.applyLate = true;
    lost.drop = true;
    provider->failures().script(QStringLiteral("/v2/phone_numbers/:id"), 2, lost);
    const Reply failed = call(QStringLiteral("release-number"), {{"phone_number_id", second.toStdString()}, {"confirm", true}});
    EXPECT_EQ(failed.status, 502);
    // The row and the provider disagree at this point: still active here, no longer owned there.
    // The sync below settles it in the provider's favour.
    EXPECT_EQ(column(2, "status"), QStringLiteral("active"));
    EXPECT_TRUE(provider->account().data()["owned_numbers"].empty());
    mirrorOtherNumbers();
    const Reply synced = call(QStringLiteral("sync-numbers"), Json::object());
    EXPECT_EQ(synced.json()["released"], 1) << synced.body.constData();
    EXPECT_EQ(column(2, "status"), QStringLiteral("released"));
    EXPECT_EQ(column(2, "telnyx_number_id"), QString());

    // A number the provider no longer knows counts as released.
    client.sql(QStringLiteral("update phone_numbers set status = 'active', telnyx_number_id = 'pn-unknown-%1' where id = '%2'").arg(tag, second));
    EXPECT_EQ(call(QStringLiteral("release-number"), {{"phone_number_id", second.toStdString()}, {"confirm", true}}).status, 200);
    EXPECT_EQ(column(2, "status"), QStringLiteral("released"));
}

TEST_F(TelephonyAdminTest, SyncReadsEveryPageBeforeChangingAnythingInOneGo) {
    // 89 numbers, 10 to 98. Number 2 stays out on purpose, as the one the provider does not own.
    std::vector<int> owned;
    for (int n = 10; n < 99; ++n) {
        owned.push_back(n);
    }
    account({}, owned);
    mirrorOtherNumbers();
    // Enough numbers for two pages of 250 besides this test's, each a valid number (in three more New
    // York area codes, as this test's own numbers fill 646).
    provider->account().update([this](Json& data) {
        const char* areas[] = {"212", "718", "917"};
        // i / 100 picks the area code and i % 100 the last two digits, so the numbers stay
        // distinct: i = 137 gives 718 and 37, and the 250 end in 917 with 49.
        for (int i = 0; i < 250; ++i) {
            data["owned_numbers"].push_back(
                Json{{"id", QStringLiteral("pn-%1-x%2").arg(tag).arg(i).toStdString()},
                     {"phone_number", QStringLiteral("+1%1%2%3").arg(QLatin1String(areas[i / 100]), tag).arg(i % 100, 2, 10, QLatin1Char('0')).toStdString()},
                     {"status", "active"}, {"features", {"voice"}}});
        }
    });
    // One row for each kind of change: number 10 is owned and should turn active, number 2 is not
    // owned and should be released.
    client.sql(QStringLiteral("insert into phone_numbers (phone_number, status) values ('%1', 'pending'), ('%2', 'active')")
                   .arg(number(10), number(2)));
    const int rowsBefore = count(QStringLiteral("select 1 from phone_numbers where phone_number like '+1646%1%'").arg(tag));

    // The last page fails: nothing changes.
    provider->failures().script(QStringLiteral("/v2/phone_numbers"), 1, {});
    // The script before this one names no failure and lets the first page through, so the 500 hits
    // the second page, when part of the list has already been read.
    provider->failures().script(QStringLiteral("/v2/phone_numbers"), 1, {500});
    const Reply failed = call(QStringLiteral("sync-numbers"), Json::object());
    EXPECT_EQ(failed.status, 502);
    EXPECT_EQ(errorOf(failed), kNotResponding);
    EXPECT_EQ(count(QStringLiteral("select 1 from phone_numbers where phone_number like '+1646%1%'").arg(tag)), rowsBefore);
    EXPECT_EQ(column(10, "status"), QStringLiteral("pending"));
    EXPECT_EQ(column(2, "status"), QStringLiteral("active"));

    provider->reset();
    const Reply synced = call(QStringLiteral("sync-numbers"), Json::object());
    ASSERT_EQ(synced.status, 200) << synced.body.constData();
    const Json answer = synced.json();
    const int total = int(provider->account().data()["owned_numbers"].size());
    EXPECT_EQ(answer["telnyx_total"], total);
    // 89 owned numbers less number 10, which already has a row, plus the 250 in the other area
    // codes: 338.
    EXPECT_EQ(answer["added"], 88 + 250);
    EXPECT_EQ(answer["released"], 1);
    // A lower bound, because mirrored numbers that were in the database before may count as
    // updated along with number 10.
    EXPECT_GE(answer["updated"].get<int>(), 1);
    EXPECT_EQ(answer["message"], QStringLiteral("Synced %1 number(s): %2 added, %3 updated, 1 released.")
                                     .arg(total)
                                     .arg(88 + 250)
                                     .arg(answer["updated"].get<int>())
                                     .toStdString());
    // Rounds up to whole pages of 250: 339 numbers need (339 + 249) / 250 = 2 requests, 501 would
    // need 3.
    EXPECT_EQ(requestsTo(QStringLiteral("/v2/phone_numbers")), (total + 249) / 250);
    EXPECT_EQ(column(10, "status"), QStringLiteral("active"));
    EXPECT_EQ(column(10, "telnyx_number_id"), QStringLiteral("pn-%1-10").arg(tag));
    EXPECT_EQ(column(2, "status"), QStringLiteral("released"));
    EXPECT_EQ(column(50, "connection_id"), QStringLiteral("conn-") + tag);
}

TEST_F(TelephonyAdminTest, DiagnosticsReportFailedChecksAsResults) {
    account({});
    // The webhook addresses are expected under the gateway's own address, whatever port this run
    // has.
    const QString functions = gateway->url().toString() + QStringLiteral("/functions/v1/");
    EXPECT_EQ(call(QStringLiteral("telnyx-diagnostics"), {{"action", "whoami"}}).json(),
              (Json{{"voice_webhook_url", (functions + QStringLiteral("telnyx-voice-webhook")).toStdString()},
                    {"sms_webhook_url", (functions + QStringLiteral("telnyx-sms-webhook")).toStdString()}}));
    provider->account().update([](Json& data) { data["balance"] = Json{{"balance", "125.40"}, {"credit_limit", "50.00"}, {"currency", "USD"}}; });
    EXPECT_EQ(call(QStringLiteral("telnyx-diagnostics"), {{"action", "balance"}}).json(),
              (Json{{"balance", "125.40"}, {"credit_limit", "50.00"}, {"currency", "USD"}}));
    EXPECT_EQ(call(QStringLiteral("telnyx-diagnostics"), {{"action", "reboot"}}).status, 400);

    // Keeps name and outcome in the order given and drops the detail, so the comparisons below
    // also fix the order of the checks.
    const auto okOf = [](const Json& results) {
        std::vector<std::pair<std::string, bool>> named;
        for (const Json& result : results) {
            named.emplace_back(result["name"], result["ok"]);
        }
        return named;
    };
    useTestProfiles();
    EXPECT_EQ(okOf(call(QStringLiteral("telnyx-diagnostics"), {{"action", "test_connection"}}).json()["results"]),
              (std::vector<std::pair<std::string, bool>>{{"API key set", true}, {"API key accepted", true}, {"Credential connection", true},
                                                         {"Messaging profile", true}, {"Outbound voice profile", true}}));
    // The messaging profile sends elsewhere; the connection uses the stand-in's own target, ours.
    provider->account().update([this](Json& data) {
        data["messaging_profiles"]["mp-" + tag.toStdString()]["webhook_url"] = "https://elsewhere.example/sms";
    });
    const Json checks = call(QStringLiteral("telnyx-diagnostics"), {{"action", "verify_webhook"}}).json()["checks"];
    // The failed webhook check is an entry in the list, and its detail quotes the address found at
    // the provider so that an admin can see where messages go.
    EXPECT_EQ(okOf(checks), (std::vector<std::pair<std::string, bool>>{
                                {"Webhook signing key set", true}, {"Voice webhook URL", true}, {"SMS webhook URL", false}}));
    EXPECT_TRUE(QString::fromStdString(checks[2]["detail"]).contains(QLatin1String("https://elsewhere.example/sms")));

    client.sql(QStringLiteral("update telnyx_settings set messaging_profile_id = 'mp-missing', outbound_voice_profile_id = null"));
    const Json results = call(QStringLiteral("telnyx-diagnostics"), {{"action", "test_connection"}}).json()["results"];
    // Indexes 3 and 4 are the two profile checks in the order listed above. An id the provider
    // doesn't know and an id that isn't set give different details.
    EXPECT_EQ(results[3], (Json{{"name", "Messaging profile"}, {"ok", false}, {"detail", "Telnyx has no messaging profile with this id."}}));
    EXPECT_EQ(results[4], (Json{{"name", "Outbound voice profile"}, {"ok", false}, {"detail", "Not configured in the settings."}}));

    // The balance request is what tests the key. Once it is refused, the list ends after two
    // entries, since the checks that remain would need the same key.
    provider->failures().script(QStringLiteral("/v2/balance"), 1, {401});
    const Json refused = call(QStringLiteral("telnyx-diagnostics"), {{"action", "test_connection"}}).json()["results"];
    ASSERT_EQ(refused.size(), 2u);
    EXPECT_EQ(refused[1], (Json{{"name", "API key accepted"}, {"ok", false}, {"detail", kKeyRefused.toStdString()}}));
}

}  // namespace
}  // namespace zelmo::backend_tests
