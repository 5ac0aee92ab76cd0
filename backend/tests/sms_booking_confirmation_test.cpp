// The confirmation SMS of a booking goes the way every text goes: it is refused for a client who
// opted out or is on the Do Not Call list, and what goes out joins the client's conversation.
#include "booking_confirmation_fixture.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>

#include <memory>

namespace zelmo::backend_tests {
namespace {

// Adds client numbers of its own to the booking fixture. Each run draws a random prefix, the test
// appends two digits per client, and TearDown finds the rows by that prefix alone, so a number
// made any other way would be left behind.
class SmsBookingConfirmationTest : public ConfirmationTest {
protected:
    void SetUp() override {
        ConfirmationTest::SetUp();
        // The base SetUp may have skipped or failed, and a return there does not stop this
        // override by itself.
        if (IsSkipped() || HasFatalFailure()) {
            return;
        }
        // The upper bound is exclusive, so this gives five digits from 20000 to 99998. With 54321
        // the prefix is +191754321, and suffix 01 completes the number +19175432101.
        prefix = QStringLiteral("+1917%1").arg(QRandomGenerator::global()->bounded(20000, 99999));
    }
    void TearDown() override {
        if (fixture) {
            const QString like = QStringLiteral("'") + prefix + QStringLiteral("%'");
            fixture->owner.sql(QStringLiteral("delete from sms_threads where contact_number like %1; delete from sms_logs where to_number like %1; "
                                              "delete from internal.sms_opt_outs where phone_number like %1; "
                                              "delete from dnc_list where phone_number like %1")
                                   .arg(like));
        }
    }

    QString prefix;  // of this test's client numbers
};

TEST_F(SmsBookingConfirmationTest, BlockedClientsAreNotTextedAndSentTextsJoinTheConversation) {
    const QString category = fixture->category(false, true);
    // Each block is entered for one client only, 01 as opted out and 02 on the list, so the detail
    // text shows which check refused. Client 03 has neither and must get through.
    fixture->owner.sql(QStringLiteral("insert into internal.sms_opt_outs (phone_number, keyword) values ('%1', 'STOP'); "
                                      "insert into dnc_list (phone_number, reason) values ('%2', 'test')")
                           .arg(prefix + QStringLiteral("01"), prefix + QStringLiteral("02")));
    const struct {
        const char* suffix;
        const char* status;
        const char* detail;
    } cases[] = {{"01", "not_sent", "Opted out of text messages"}, {"02", "not_sent", "On the Do Not Call list"}, {"03", "sent", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.suffix);
        const QString number = prefix + QLatin1String(c.suffix);
        const QString id = fixture->booking(category, QStringLiteral("agent@zelmo.local"), QStringLiteral("number = '%1'").arg(number));
        const Reply reply = fixture->invoke(Json{{"booking_id", id.toStdString()}}, QStringLiteral("admin@zelmo.local"));
        // A refused text does not fail the request: the answer is 200 in all three cases and the
        // outcome is under "sms".
        ASSERT_EQ(reply.status, 200) << reply.body.constData();
        const Json sms = reply.json()["sms"];
        EXPECT_EQ(sms["status"], c.status) << reply.body.constData();
        // The detail may be absent or null when nothing was refused; both count as empty here.
        EXPECT_EQ(sms["detail"].is_string() ? sms["detail"].get<std::string>() : std::string(), c.detail);
        // The booking is joined by its id to compare the message's user with the booking's agent,
        // since the caller is the admin and must not become the sender. The left join keeps a
        // message that has no conversation, showing "f" in the last column instead of losing the
        // row. With no message at all, value(0) is an empty list, which the refused cases expect.
        const QStringList row = fixture->owner.sql(QStringLiteral("select l.status, l.from_number, l.user_id = b.agent_id, t.id is not null "
                                                                  "from sms_logs l join bookings b on b.id = '%2' "
                                                                  "left join sms_threads t on t.id = l.thread_id where l.to_number = '%1'")
                                                       .arg(number, id))
                                    .value(0);
        // Wrapped in QLatin1String so that the text is compared and not the two pointers.
        if (QLatin1String(c.status) == QLatin1String("sent")) {
            // From the agent's own line, for the agent, in a conversation, until the provider's events move it on.
            EXPECT_EQ(row, (QStringList{QStringLiteral("sending"), QStringLiteral("+12125550111"), QStringLiteral("t"), QStringLiteral("t")}));
        } else {
            EXPECT_TRUE(row.isEmpty());
        }
    }
}

}  // namespace
}  // namespace zelmo::backend_tests
