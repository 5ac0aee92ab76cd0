// Listings by name: entries in the order of their names (a folder's name ending where its objects'
// go on with '/'), only what the caller may read, paged by limit and offset, searched by a name's
// start whatever its case; and a page of a folder of 250,000 objects costs its own entries, on a
// gateway of the test's own whose storage statements are cut off after 200 ms.
#include "backend_client.h"
#include "fixture_gateway.h"

#include <gtest/gtest.h>

#include <QUuid>

using zelmo::Json;
using zelmo::backend_tests::BackendClient;
using zelmo::backend_tests::FixtureGateway;

namespace {

class StorageListingTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!BackendClient::configured()) {
            GTEST_SKIP() << "backend not running";
        }
        folder = QStringLiteral("listing-%1/").arg(QUuid::createUuid().toString(QUuid::Id128));
    }
    void TearDown() override {
        if (!folder.isEmpty() && BackendClient::configured()) {
            BackendClient().sql(QStringLiteral("delete from storage.objects where bucket_id = 'uploads' and starts_with(name, '%1')").arg(folder));
        }
    }
    // The names listed (a folder's with a trailing '/'), or the answer's status and body when it fails.
    static std::vector<std::string> names(const zelmo::backend_tests::Reply& reply) {
        std::vector<std::string> listed;
        const Json entries = reply.json();
        if (reply.status != 200 || !entries.is_array()) {
            return {"status " + std::to_string(reply.status) + ": " + reply.body.toStdString()};
        }
        for (const Json& entry : entries) {
            listed.push_back(entry.value("name", std::string()) + (entry.value("id", Json()).is_null() ? "/" : ""));
        }
        return listed;
    }
    QString folder;
};

TEST_F(StorageListingTest, EntriesComeInNameOrderPagedAndSearchedOfWhatTheCallerMayRead) {
    BackendClient client;
    const QByteArray agent = client.token(QStringLiteral("agent"));
    const QString agentId = client.sql(QStringLiteral("select id from auth.users where email = '%1'").arg(client.email(QStringLiteral("agent")))).value(0).value(0);
    const QString adminId = client.sql(QStringLiteral("select id from auth.users where email = '%1'").arg(client.email(QStringLiteral("admin")))).value(0).value(0);
    client.sql(QStringLiteral("insert into storage.objects (bucket_id, name, owner) select 'uploads', '%1' || n, o::uuid from (values "
                              "('a-1.txt', '%2'), ('a/x.txt', '%2'), ('a/y/z.txt', '%2'), ('a', '%2'), ('B.txt', '%2'), ('b/c.txt', '%2'),"
                              "('c.txt', '%2'), ('hidden/q.txt', '%3'), ('c d.txt', '%3')) v(n, o)")
                   .arg(folder, agentId, adminId));
    const auto list = [&](const Json& body) {
        Json request = body;
        request["prefix"] = folder.toStdString();
        return names(client.send("POST", QStringLiteral("/storage/v1/object/list/uploads"), QByteArray::fromStdString(request.dump()), {}, agent));
    };
    using Names = std::vector<std::string>;
    EXPECT_EQ(list(Json::object()), (Names{"B.txt", "a", "a/", "a-1.txt", "b/", "c.txt"}));
    EXPECT_EQ(list({{"sortBy", {{"column", "name"}, {"order", "desc"}}}}), (Names{"c.txt", "b/", "a-1.txt", "a/", "a", "B.txt"}));
    EXPECT_EQ(list({{"limit", 2}, {"offset", 2}}), (Names{"a/", "a-1.txt"}));
    EXPECT_EQ(list({{"limit", 2}, {"offset", 1}, {"sortBy", {{"column", "name"}, {"order", "desc"}}}}), (Names{"b/", "a-1.txt"}));
    EXPECT_EQ(list({{"search", "b"}}), (Names{"B.txt", "b/"}));
    EXPECT_EQ(list({{"search", "A-"}}), (Names{"a-1.txt"}));
    EXPECT_EQ(list({{"search", "a/"}}), Names{});
    EXPECT_EQ(list({{"offset", 6}}), Names{});
    // Below a folder, and a listing by time sorts every entry as before.
    Json below{{"prefix", (folder + QStringLiteral("a")).toStdString()}};
    EXPECT_EQ(names(client.send("POST", QStringLiteral("/storage/v1/object/list/uploads"), QByteArray::fromStdString(below.dump()), {}, agent)),
              (Names{"x.txt", "y/"}));
    EXPECT_EQ(list({{"sortBy", {{"column", "created_at"}, {"order", "asc"}}}, {"search", "c"}}), (Names{"c.txt"}));
}

TEST_F(StorageListingTest, APageOfAHugeFolderCostsItsOwnEntries) {
    FixtureGateway gateway(BackendClient(), {QStringLiteral("--storage-timeout-ms"), QStringLiteral("200")});
    ASSERT_TRUE(gateway.running()) << "fixture gateway did not start";
    BackendClient& client = gateway.client;
    const QByteArray admin = client.token(QStringLiteral("admin"));
    client.sql(QStringLiteral("insert into storage.objects (bucket_id, name) select 'uploads', '%1' || 'f' || lpad(g::text, 6, '0') "
                              "from generate_series(1, 250000) g; analyze storage.objects")
                   .arg(folder));
    const auto list = [&](const Json& body) {
        Json request = body;
        request["prefix"] = folder.toStdString();
        return names(client.send("POST", QStringLiteral("/storage/v1/object/list/uploads"), QByteArray::fromStdString(request.dump()), {}, admin));
    };
    const std::vector<std::string> page = list({{"limit", 100}, {"offset", 1000}});
    ASSERT_EQ(page.size(), 100u) << page.front();
    EXPECT_EQ(page.front(), "f001001");
    EXPECT_EQ(page.back(), "f001100");
    EXPECT_EQ(list({{"limit", 1}, {"sortBy", {{"column", "name"}, {"order", "desc"}}}}), std::vector<std::string>{"f250000"});
    const std::vector<std::string> found = list({{"search", "F00001"}});
    ASSERT_EQ(found.size(), 10u) << found.front();
    EXPECT_EQ(found.front(), "f000010");
}

}  // namespace
