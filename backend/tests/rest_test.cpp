/*
 * Sends REST requests to the configured backend and checks the status, error codes and rows that
 * come back, from embeds and quoted filters to refused writes and oversized bodies. The same
 * client runs SQL directly to prepare rows, to check what a write left behind and to clean up. The
 * database outlives the run and is shared with other tests, so rows made here carry a recognisable
 * value or a remembered id by which they are removed. Requests go through the client, except for
 * the oversized bodies, which need a raw socket to see the refusal while the body is still
 * incomplete.
 */
#include "backend_client.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTcpSocket>
#include <QUrl>

using zelmo::Json;
using zelmo::backend_tests::BackendClient;

namespace {

class RestTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!BackendClient::configured()) {
            GTEST_SKIP() << "backend not running";
        }
        // Reached only when a backend is configured, since GTEST_SKIP returns from SetUp.
        admin = client.token("super_admin");
    }
    // Meant for a single value, not a whole query: it would encode `&` and `=` as well. It keeps
    // `%` and `+` literal, so `100%+ok` travels as `100%25%2Bok`.
    QString enc(const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); }

    BackendClient client;
    // Bearer token of the `super_admin` role, taken anew for each test.
    QByteArray admin;
};

// Links a new number to the agent, reads the link from both ends, then tries an embed with several
// possible relationships and one with none, and finally puts the agent's profile back.
TEST_F(RestTest, EmbedsFollowForeignKeysAndHints) {
    // A number no row holds (the backend outlives test runs), removed again at the end.
    const QString number = client.sql(QStringLiteral("select '+1415555' || lpad(n::text, 4, '0') from generate_series(0, 9999) n "
                                                     "where not exists (select from phone_numbers "
                                                     "where phone_number = '+1415555' || lpad(n::text, 4, '0')) "
                                                     "order by random() limit 1"))
                               .value(0)
                               .value(0);
    const auto created = client.send("POST", "/rest/v1/phone_numbers?select=id", QByteArray::fromStdString(Json{{"phone_number", number.toStdString()}}.dump()),
                                     {{"Prefer", "return=representation"}}, admin);
    // Stops here on failure, because the next line takes the first element of the returned array.
    ASSERT_EQ(created.status, 201) << created.body.constData();
    const std::string numberId = created.json()[0]["id"];
    const std::string agentId = client.signIn("agent")["user"]["id"];
    // The agent's own demo line goes back at the end: later tests and the demo rely on it.
    const QString ownLine = client.sql(QStringLiteral("select coalesce(assigned_number_id::text, '') from profiles where id = '%1'")
                                           .arg(QString::fromStdString(agentId)))
                                .value(0)
                                .value(0);
    client.sql(QStringLiteral("update profiles set assigned_number_id = '%1' where id = '%2'")
                   .arg(QString::fromStdString(numberId), QString::fromStdString(agentId)));

    // The name after `!` picks the foreign key to follow. The profile itself holds the key to its
    // number, so that embed is a single object; bookings point at the profile, so that one is a
    // list.
    const auto hinted = client.send("GET", QStringLiteral("/rest/v1/profiles?select=id,full_name,phone_numbers!profiles_assigned_number_fkey(phone_number),bookings!bookings_agent_id_fkey(id)&id=eq.%1")
                                               .arg(QString::fromStdString(agentId)),
                                    {}, {}, admin);
    ASSERT_EQ(hinted.status, 200) << hinted.body.constData();
    EXPECT_EQ(hinted.json()[0]["phone_numbers"], (Json{{"phone_number", number.toStdString()}}));
    EXPECT_TRUE(hinted.json()[0]["bookings"].is_array());  // to-many: [] rather than null
    // One row, index 0 to 0, and `*` because no count was asked for.
    EXPECT_EQ(hinted.headers.value("content-range"), "0-0/*");

    // Follows the same key from the number back to the profile, with the result placed under the
    // alias `holder`.
    const auto aliased = client.send("GET", QStringLiteral("/rest/v1/phone_numbers?select=phone_number,holder:profiles!profiles_assigned_number_fkey(full_name)&id=eq.%1")
                                                .arg(QString::fromStdString(numberId)),
                                     {}, {}, admin);
    EXPECT_EQ(aliased.json()[0]["holder"].size(), 1u);

    // Without a hint the embed does not say which relationship is meant, and the answer is an
    // error instead of a guess.
    const auto ambiguous = client.send("GET", "/rest/v1/profiles?select=id,phone_numbers(phone_number)", {}, {}, admin);
    EXPECT_EQ(ambiguous.status, 300);
    EXPECT_EQ(ambiguous.json()["code"], "PGRST201");
    const auto unrelated = client.send("GET", "/rest/v1/bookings?select=id,feature_permissions(role)", {}, {}, admin);
    EXPECT_EQ(unrelated.status, 400);
    EXPECT_EQ(unrelated.json()["code"], "PGRST200");
    // An empty `ownLine` stands for null, as coalesce made it above; nullif turns it back before
    // the cast, since an empty string is no uuid.
    client.sql(QStringLiteral("update profiles set assigned_number_id = nullif('%1', '')::uuid where id = '%2'")
                   .arg(ownLine, QString::fromStdString(agentId)));
    // Deleted last, when the agent's profile no longer refers to the number.
    client.sql(QStringLiteral("delete from phone_numbers where id = '%1'").arg(QString::fromStdString(numberId)));
}

TEST_F(RestTest, OrFilterValuesWithDelimitersStayValues) {
    // Between them the values hold a comma, parentheses, a quote, a backslash, a percent sign and
    // a plus.
    const QStringList awkward{QStringLiteral("Smith, J (x)"), QStringLiteral("O\"Neil"), QStringLiteral("a\\b"),
                              QStringLiteral("100%+ok")};
    // All the rows go in before the first is read, so a filter that matches too much shows up as
    // another row's name. Dollar quoting stores quotes and backslashes as they stand.
    for (const QString& name : awkward) {
        client.sql(QStringLiteral("insert into sms_threads (our_number, contact_number, last_message_preview) values "
                                  "('+10000000001', md5(random()::text), $$%1$$)").arg(name));
    }
    for (const QString& name : awkward) {
        QString quoted = name;
        // Backslashes are doubled first. In the other order the backslash put before a quote would
        // be doubled too: `O"Neil` would become `O\\"Neil`, whose quote ends the value early.
        quoted.replace(QLatin1String("\\"), QLatin1String("\\\\")).replace(QLatin1String("\""), QLatin1String("\\\""));
        // The second alternative matches none of the inserted names, but its comma must stay
        // within the quotes for the tree to parse into two conditions.
        const QString filter = QStringLiteral("(last_message_preview.eq.\"%1\",last_message_preview.eq.\"nothing,here\")").arg(quoted);
        const auto reply = client.send("GET", QStringLiteral("/rest/v1/sms_threads?select=last_message_preview&or=") + enc(filter), {}, {}, admin);
        ASSERT_EQ(reply.status, 200) << reply.body.constData();
        // Needed because the loop below would pass on an empty result without checking anything.
        ASSERT_FALSE(reply.json().empty()) << name.toStdString();
        for (const Json& row : reply.json()) {
            EXPECT_EQ(row["last_message_preview"], name.toStdString());
        }
        // The same escaping within an `in` list, where the outer parentheses and unquoted commas
        // are structure.
        const auto in = client.send("GET", QStringLiteral("/rest/v1/sms_threads?select=id&last_message_preview=in.") + enc(QStringLiteral("(\"%1\")").arg(quoted)), {}, {}, admin);
        EXPECT_FALSE(in.json().empty()) << name.toStdString();
    }
    client.sql(QStringLiteral("delete from sms_threads where our_number = '+10000000001'"));
}

TEST_F(RestTest, SingularRequestsNeedExactlyOneRow) {
    // Asks for the row itself as an object instead of an array of rows.
    const QByteArray object = "application/vnd.pgrst.object+json";
    const auto none = client.send("GET", "/rest/v1/profiles?select=id&email=eq.nobody", {}, {{"Accept", object}}, admin);
    EXPECT_EQ(none.status, 406);
    EXPECT_EQ(none.json(), (Json{{"code", "PGRST116"}, {"details", "The result contains 0 rows"}, {"hint", nullptr},
                                 {"message", "JSON object requested, multiple (or no) rows returned"}}));
    // Other tests add accounts of their own: count only the seeded ones.
    const QString seeded = QStringLiteral("email=in.(%1,%2)").arg(client.email(QStringLiteral("agent")), client.email(QStringLiteral("member")));
    // Two seeded accounts match, so the refusal has to give the real count in its details.
    const auto many = client.send("GET", "/rest/v1/profiles?select=id&" + seeded, {}, {{"Accept", object}}, admin);
    EXPECT_EQ(many.json()["details"], "The result contains 2 rows");
    const auto one =
        client.send("GET", "/rest/v1/profiles?select=role&email=eq." + client.email(QStringLiteral("agent")), {}, {{"Accept", object}}, admin);
    EXPECT_EQ(one.json(), (Json{{"role", "agent"}}));

    // A singular write touching two rows changes nothing.
    const auto patch = client.send("PATCH", "/rest/v1/profiles?role=in.(agent,member)", R"({"contact_number":"+12125550147"})",
                                   {{"Accept", object}, {"Prefer", "return=representation"}}, admin);
    EXPECT_EQ(patch.status, 406);
    // Asked of the table itself, since the 406 alone does not tell whether the update was undone.
    EXPECT_TRUE(client.sql(QStringLiteral("select 1 from profiles where contact_number = '+12125550147'")).isEmpty());
}

TEST_F(RestTest, UniqueViolationNamesTheConstraint) {
    // The two rows clash with each other, so the violation needs no row from before.
    const auto reply = client.send("POST", "/rest/v1/feature_permissions",
                                   R"([{"role":"admin","route_path":"/dup"},{"role":"admin","route_path":"/dup"}])", {}, admin);
    EXPECT_EQ(reply.status, 409);
    EXPECT_EQ(reply.json()["code"], "23505");
    EXPECT_NE(reply.json()["message"].get<std::string>().find("feature_permissions_role_route_path_key"), std::string::npos);
    // The keys have to be there even when they have no value, so that clients can read them
    // without checking first.
    for (const char* key : {"code", "message", "details", "hint"}) {
        EXPECT_TRUE(reply.json().contains(key)) << key;
    }
}

TEST_F(RestTest, MalformedRequestsGetClientErrors) {
    struct Case {
        QByteArray method;
        QString path;
        QByteArray body;
        int status;
        // Codes starting with PGRST belong to the REST interface; the others are SQLSTATE values,
        // such as 42703 for an undefined column and 22P02 for text that does not parse as the
        // column's type.
        const char* code;
    };
    // Among the less obvious cases, rows of one bulk insert must share the same keys, a DELETE
    // without a filter is refused, and the text after `id;` is taken as part of a column name,
    // hence 42703.
    const std::vector<Case> cases{
        {"GET", "/rest/v1/profiles?select=id,(", {}, 400, "PGRST100"},
        {"GET", "/rest/v1/profiles?or=(id.eq.1", {}, 400, "PGRST100"},
        {"GET", "/rest/v1/profiles?id=bogus.1", {}, 400, "PGRST100"},
        {"GET", "/rest/v1/profiles?select=nope", {}, 400, "42703"},
        {"GET", "/rest/v1/profiles?id=eq.not-a-uuid", {}, 400, "22P02"},
        {"GET", "/rest/v1/profiles?select=id&limit=-1", {}, 400, "PGRST100"},
        {"GET", "/rest/v1/no_such_table", {}, 404, "42P01"},
        {"POST", "/rest/v1/feature_permissions", "{not json", 400, "PGRST102"},
        {"POST", "/rest/v1/feature_permissions", R"([{"role":"admin"},{"route_path":"/x"}])", 400, "PGRST102"},
        {"POST", "/rest/v1/feature_permissions", R"({"nope":1})", 400, "PGRST204"},
        {"DELETE", "/rest/v1/feature_permissions", {}, 400, "21000"},
        {"POST", "/rest/v1/rpc/no_such_function", "{}", 404, "PGRST202"},
        {"GET", "/rest/v1/profiles?select=id;drop table profiles", {}, 400, "42703"},
    };
    for (const Case& c : cases) {
        const auto reply = client.send(c.method, c.path, c.body, {}, admin);
        EXPECT_EQ(reply.status, c.status) << c.path.toStdString() << " " << reply.body.constData();
        EXPECT_EQ(reply.json()["code"], c.code) << c.path.toStdString();
    }
}

// A write the public key's role may not make is refused before its body is read: a malformed one gets
// the same 401 as a well-formed one, where a signed-in user's gets 400.
TEST_F(RestTest, AWriteCallersWithoutAUserMayNotMakeIsRefusedBeforeItsBodyIsRead) {
    for (const QByteArray& body : {QByteArray("{not json"), QByteArray(R"([{"full_name":"Nobody"}])")}) {
        const auto reply = client.send("POST", QStringLiteral("/rest/v1/contacts"), body, {}, client.anonKey);
        EXPECT_EQ(reply.status, 401) << reply.body.constData();
        EXPECT_EQ(reply.json()["code"], "42501") << body.constData();
    }
    // The same holds for an update: the malformed body goes unmentioned and the role is refused.
    EXPECT_EQ(client.send("PATCH", QStringLiteral("/rest/v1/contacts?id=eq.00000000-0000-0000-0000-000000000000"), "{not json", {},
                          client.anonKey).status, 401);
    // The counterpart: with a user's token the request gets as far as its body, and the error is
    // about the JSON.
    EXPECT_EQ(client.send("POST", QStringLiteral("/rest/v1/contacts"), "{not json", {}, admin).json()["code"], "PGRST102");
}

// Refused from its declared length: a client reading while it sends gets the 413 and the connection's
// end however much it still has to send. (One that reads only after sending everything, as Qt's network
// access does, finds the connection cut instead: the gateway reads nothing after a refusal.) Sign-ins and
// the like carry a few hundred bytes, so their limit is far lower than other JSON bodies'.
TEST_F(RestTest, OversizedBodiesAreRefusedBeforeTheyAreRead) {
    // Callers without a user (the public key alone, or no key at all) may send far less than users.
    // A token that names a user but is not signed by the gateway counts as none.
    const QByteArray forged = client.anonKey.left(client.anonKey.indexOf('.')) + '.' +
                              QByteArray(R"({"sub":"00000000-0000-0000-0000-000000000001","role":"authenticated","exp":4102444800})")
                                  .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals) +
                              ".c2lnbmF0dXJl";
    // The admin needs 13 MiB to be refused on an ordinary table, while 100 KiB is too much for the
    // sign-in route even with the admin's token, and for callers who count as having no user.
    const struct {
        const char* target;
        // Sent as Content-Length; the body that really goes out is only a third of it.
        qint64 declared;
        QByteArray bearer;
    } cases[] = {{"/rest/v1/feature_permissions", 13 * 1024 * 1024, admin},
                 {"/auth/v1/token?grant_type=password", 100 * 1024, admin},
                 {"/rest/v1/contacts", 100 * 1024, client.anonKey},
                 {"/rest/v1/contacts", 100 * 1024, forged},
                 {"/functions/v1/password-reset-request", 100 * 1024, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.target) + (c.bearer == admin ? " as the admin" : " without a user"));
        QTcpSocket socket;
        const QUrl url(client.url);
        socket.connectToHost(url.host(), quint16(url.port()));
        ASSERT_TRUE(socket.waitForConnected(5000));
        // An empty bearer leaves the header out altogether; the `apikey` header is sent in each
        // case.
        const QByteArray authorization = c.bearer.isEmpty() ? QByteArray() : "Authorization: Bearer " + c.bearer + "\r\n";
        // For 100 KiB declared, 102400 / 3 = 34133 bytes are sent. The body never becomes
        // complete, so a gateway that waited for all of it would not answer, and a 413 shows that
        // the declared length decided.
        socket.write(QByteArray("POST ") + c.target + " HTTP/1.1\r\nHost: test\r\napikey: " + client.anonKey + "\r\n" +
                     authorization + "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(c.declared) +
                     "\r\n\r\n" + QByteArray(c.declared / 3, 'x'));
        QByteArray received;
        QElapsedTimer waited;
        waited.start();
        // No event loop runs here, so waitForReadyRead is also what pushes the buffered body out.
        // The loop ends when the connection does, or after ten seconds.
        while (socket.state() == QAbstractSocket::ConnectedState && waited.elapsed() < 10000) {
            socket.waitForReadyRead(100);
            received += socket.readAll();
        }
        // Picks up what arrived together with the close and is still in the socket's buffer.
        received += socket.readAll();
        EXPECT_TRUE(received.startsWith("HTTP/1.1 413")) << received.left(200).constData();
        EXPECT_TRUE(received.toLower().contains("connection: close"));
        // Tells a connection the gateway ended from a loop that merely ran out of time.
        EXPECT_NE(socket.state(), QAbstractSocket::ConnectedState) << "the refused connection stayed open";
    }
}

}  // namespace
