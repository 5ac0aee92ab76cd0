// One REST answer holds at most --max-answer-bytes of JSON: a read or a write's representation past it
// is refused in the database's words for an answer too large (500, 54000), with what to ask instead,
// and never reaches the gateway; the write it would have answered is not made. Below the bound the
// same requests are answered as ever. On a gateway of the test's own that allows 4 KiB.
#include "backend_client.h"
#include "fixture_gateway.h"

#include <gtest/gtest.h>

#include <QUuid>

using zelmo::Json;
using zelmo::backend_tests::BackendClient;
using zelmo::backend_tests::FixtureGateway;

namespace {

TEST(RestAnswerSizeTest, AnAnswerPastItsBoundIsRefusedAndItsWriteNotMade) {
    if (!BackendClient::configured()) {
        GTEST_SKIP() << "backend not running";
    }
    FixtureGateway gateway(BackendClient(), {QStringLiteral("--max-answer-bytes"), QStringLiteral("4096")});
    ASSERT_TRUE(gateway.running()) << "fixture gateway did not start";
    BackendClient& client = gateway.client;
    const QString tag = QStringLiteral("Answer size %1 ").arg(QUuid::createUuid().toString(QUuid::Id128));
    // Twenty contacts of about 300 bytes each: 6 KB together, a little over 1 KB in four.
    client.sql(QStringLiteral("insert into public.contacts (full_name, company) select '%1' || g || repeat('x', 250), 'before' "
                              "from generate_series(1, 20) g")
                   .arg(tag));
    const QByteArray admin = client.token(QStringLiteral("admin"));
    const QString filter = QStringLiteral("full_name=like.") + QString(tag).replace(QLatin1Char(' '), QLatin1String("%20")) + QLatin1Char('*');
    const QString read = QStringLiteral("/rest/v1/contacts?select=id,full_name&") + filter;

    const auto whole = client.send("GET", read, {}, {}, admin);
    EXPECT_EQ(whole.status, 500) << whole.body.left(200).constData();
    EXPECT_EQ(text(whole.json(), "code"), "54000");
    EXPECT_EQ(text(whole.json(), "message"), "The answer is larger than one request may be answered with (4096 bytes)");
    EXPECT_EQ(text(whole.json(), "hint"), "Ask for fewer rows (limit, filters) or fewer columns and embeds (select).");
    const auto page = client.send("GET", read + QStringLiteral("&limit=4"), {}, {}, admin);
    EXPECT_EQ(page.status, 200) << page.body.left(200).constData();
    EXPECT_EQ(page.json().size(), 4u);

    const auto update = client.send("PATCH", QStringLiteral("/rest/v1/contacts?") + filter, R"({"company":"after"})",
                                    {{"Prefer", "return=representation"}}, admin);
    EXPECT_EQ(update.status, 500) << update.body.left(200).constData();
    EXPECT_EQ(client.sql(QStringLiteral("select count(*) from public.contacts where full_name like '%1%' and company = 'before'").arg(tag)),
              (QList<QStringList>{{QStringLiteral("20")}}))
        << "the write whose answer was refused was made";
    EXPECT_EQ(client.send("PATCH", QStringLiteral("/rest/v1/contacts?") + filter, R"({"company":"after"})", {}, admin).status, 204);
    client.sql(QStringLiteral("delete from public.contacts where full_name like '%1%'").arg(tag));
}

}  // namespace
