// The softphone functions that call the telephony provider, against the stand-in the backend runs.
#include "backend_client.h"
#include "scoped_secret.h"
#include "softphone_backend.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using zelmo::Json;
using zelmo::backend_tests::BackendClient;
using zelmo::backend_tests::Reply;
using zelmo::backend_tests::ScopedSecret;
using zelmo::backend_tests::SoftphoneBackend;

namespace {

class SoftphoneProviderTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!BackendClient::configured() || qEnvironmentVariableIsEmpty("ZELMO_PROVIDER_URL")) {
            GTEST_SKIP() << "backend or telephony stand-in not running";
        }
        backend.resetDemoLines();
    }

    // A request to the stand-in's own test endpoints (PATCH /provider/account, POST /provider/failures).
    int provider(const QByteArray& method, const QString& path, const Json& body) const {
        QFile key(QDir(ScopedSecret::stateDir()).filePath(QStringLiteral("secrets/TELNYX_API_KEY")));
        key.open(QIODevice::ReadOnly);
        BackendClient standIn;
        standIn.url = qEnvironmentVariable("ZELMO_PROVIDER_URL");
        return standIn.send(method, path, QByteArray::fromStdString(body.dump()), {}, key.readAll().trimmed()).status;
    }
    void failNext(const QString& path, int status) const {
        ASSERT_EQ(provider("POST", QStringLiteral("/provider/failures"), {{"path", path.toStdString()}, {"count", 1}, {"status", status}}) / 100, 2);
    }
    // A call log of `role` whose provider leg the stand-in does not know (it has ended).
    QString callWithEndedLeg(const QString& role, QString& controlId) {
        const QString id = backend.outboundCall(role);
        controlId = QStringLiteral("v3:ended-") + SoftphoneBackend::newUuid();
        client.sql(QStringLiteral("update call_logs set telnyx_call_control_id = '%1' where id = '%2'").arg(controlId, id));
        return id;
    }

    BackendClient client;
    SoftphoneBackend backend{client};
};

TEST_F(SoftphoneProviderTest, TheTokenComesWithTheCallersLineAndItsOwnLifetime) {
    struct Case {
        qint64 ttl;
        qint64 lowest;
        qint64 highest;
    };
    for (const Case& c : {Case{121, 119, 121}, Case{86400LL * 3650, 86400, 86400}}) {
        SCOPED_TRACE(c.ttl);
        ASSERT_EQ(provider("PATCH", QStringLiteral("/provider/account"), {{"token_ttl_seconds", c.ttl}}), 200);
        const Reply reply = backend.invoke("get-webrtc-token", Json::object(), "agent");
        ASSERT_EQ(reply.status, 200) << reply.body.constData();
        const Json minted = reply.json();
        EXPECT_EQ(QString::fromStdString(minted["token"].get<std::string>()).count(QLatin1Char('.')), 2);
        EXPECT_GE(minted["expires_in"].get<qint64>(), c.lowest);
        EXPECT_LE(minted["expires_in"].get<qint64>(), c.highest);
        EXPECT_EQ(minted["caller_id_number"], "+12125550111");
        EXPECT_EQ(minted["caller_id_name"], "Zelmo Sales");
        EXPECT_EQ(minted["can_receive_inbound"], true);

        QFile log(QDir(ScopedSecret::stateDir()).filePath(QStringLiteral("gateway.log")));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        EXPECT_FALSE(log.readAll().contains(QByteArray::fromStdString(minted["token"].get<std::string>())));
    }
    provider("PATCH", QStringLiteral("/provider/account"), {{"token_ttl_seconds", nullptr}});

    // Without a number of their own, calls go out on the shared line and none come in.
    const Json member = backend.invoke("get-webrtc-token", Json::object(), "member").json();
    EXPECT_EQ(member["caller_id_number"], "+12125550100");
    EXPECT_EQ(member["caller_id_name"], "Mia Member");
    EXPECT_EQ(member["can_receive_inbound"], false);

    const QString memberId = backend.userId("member");
    client.sql(QStringLiteral("update profiles set telnyx_credential_id = 'cred-revoked' where id = '%1'").arg(memberId));
    const Reply revoked = backend.invoke("get-webrtc-token", Json::object(), "member");
    client.sql(QStringLiteral("update profiles set telnyx_credential_id = 'cred-member' where id = '%1'").arg(memberId));
    EXPECT_EQ(revoked.status, 400);
    EXPECT_EQ(revoked.json()["code"], "credential_not_found");
}

TEST_F(SoftphoneProviderTest, AFailingProviderLeavesTheCallLogAndAnEndedLegIsNoError) {
    QString controlId;
    const QString id = callWithEndedLeg(QStringLiteral("agent"), controlId);
    failNext(QStringLiteral("/v2/calls/%1/actions/hangup").arg(controlId), 500);
    const Reply failed = backend.invoke("hangup-call", {{"call_log_id", id.toStdString()}}, "agent");
    EXPECT_EQ(failed.status, 502);
    EXPECT_EQ(failed.json()["code"], "provider_error");
    EXPECT_EQ(backend.callLog(id)["status"], "initiating");
    EXPECT_TRUE(backend.callLog(id)["ended_at"].is_null());

    // The stand-in no longer knows the leg ("already ended"): the row is closed all the same.
    EXPECT_EQ(backend.invoke("hangup-call", {{"call_log_id", id.toStdString()}}, "agent").status, 200);
    EXPECT_EQ(backend.callLog(id)["status"], "canceled");

    QString ringingLeg;
    const QString ringing = callWithEndedLeg(QStringLiteral("agent"), ringingLeg);
    client.sql(QStringLiteral("update call_logs set status = 'ringing' where id = '%1'").arg(ringing));
    failNext(QStringLiteral("/v2/calls/%1/actions/transfer").arg(ringingLeg), 503);
    EXPECT_EQ(backend.invoke("send-to-voicemail", {{"call_log_id", ringing.toStdString()}}, "agent").status, 502);
    EXPECT_EQ(backend.invoke("send-to-voicemail", {{"call_log_id", ringing.toStdString()}}, "agent").status, 200);
    // Only the provider's hang-up event ends a call whose leg went away; nothing went to voicemail.
    EXPECT_EQ(backend.callLog(ringing)["status"], "ringing");
}

}  // namespace
