// Sign-ins and storage run on threads of their own: a sign-in or a bucket listing held up in the
// database (here by a lock, as by a flood of password checks or a huge bucket) holds up no one's
// writes, against the running gateway.
#include "backend_client.h"

#include "db/pg_connection.h"

#include <gtest/gtest.h>
#include <testing/event_loop.h>

#include <QNetworkReply>

using zelmo::backend_tests::awaitReply;
using zelmo::backend_tests::BackendClient;
using zelmo::gateway::PgConnection;
using zelmo::testing::pumpUntil;

namespace {

TEST(ServiceThreadsTest, ARequestHeldUpInTheDatabaseHoldsUpNoWrite) {
    BackendClient client;
    if (!BackendClient::configured()) {
        GTEST_SKIP() << "backend not running";
    }
    const QByteArray agent = client.token("agent");
    const QByteArray signIn = QStringLiteral(R"({"email":"%1","password":"%2"})")
                                  .arg(client.email(QStringLiteral("agent")), client.password(QStringLiteral("agent")))
                                  .toUtf8();
    struct Case {
        const char* lockedTable;
        QString path;
        QByteArray body;
        QByteArray bearer;
    };
    const Case cases[] = {
        {"auth.users", QStringLiteral("/auth/v1/token?grant_type=password"), signIn, {}},
        {"storage.objects", QStringLiteral("/storage/v1/object/list/uploads"), R"({"prefix":""})", agent},
    };
    for (const Case& held : cases) {
        SCOPED_TRACE(held.lockedTable);
        PgConnection owner(client.db.toUtf8());
        owner.open();
        owner.exec(QStringLiteral("begin; lock table %1 in access exclusive mode").arg(QLatin1String(held.lockedTable)));
        QNetworkReply* waiting = client.start("POST", held.path, held.body, {}, held.bearer);
        ASSERT_TRUE(pumpUntil([&] {
            return client.sql(QStringLiteral("select exists (select from pg_locks where relation = '%1'::regclass and not granted)")
                                  .arg(QLatin1String(held.lockedTable)))
                       .value(0)
                       .value(0) == QLatin1String("t");
        }));
        const auto write = client.send("POST", QStringLiteral("/rest/v1/rpc/set_presence"), R"({"p_presence":"available"})", {}, agent);
        EXPECT_EQ(write.status, 204) << write.body.constData();
        EXPECT_FALSE(waiting->isFinished());
        owner.exec(QStringLiteral("rollback"));
        EXPECT_EQ(awaitReply(waiting).status, 200);
    }
}

}  // namespace
