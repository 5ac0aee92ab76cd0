// "send-sms" against the account's limits: quiet hours on the recipient's wall clock and the monthly
// spend limit over calls and messages, both read from the settings row, which each test puts back.
#include "sms_backend_fixture.h"

#include <QTimeZone>

#include <cstdlib>
#include <utility>

using zelmo::Json;
using zelmo::backend_tests::text;
using zelmo::backend_tests::Reply;
using zelmo::backend_tests::SmsBackendTest;

namespace {

constexpr const char* kQuietHours = "Outside SMS quiet hours (8am-9pm in the recipient's time zone)";
constexpr const char* kSpendLimit = "The monthly spend limit has been reached.";

class SmsLimitsTest : public SmsBackendTest {
protected:
    void SetUp() override {
        SmsBackendTest::SetUp();
        if (!tag.isEmpty()) {
            m_settings = client.sql(QStringLiteral("select quiet_hours_enabled::text, coalesce(spend_limit::text, 'null') "
                                                   "from telnyx_settings"))
                             .value(0);
            companyNumber(1, QStringLiteral("agent3"));
        }
    }

    void TearDown() override {
        if (!tag.isEmpty()) {
            client.sql(QStringLiteral("delete from call_logs where to_number like '+1646%1%'").arg(tag));
            if (m_settings.size() == 2) {
                client.sql(QStringLiteral("update telnyx_settings set quiet_hours_enabled = %1, spend_limit = %2")
                               .arg(m_settings.value(0), m_settings.value(1)));
            }
        }
        SmsBackendTest::TearDown();
    }

    void settings(bool quietHours, const QString& spendLimit = QStringLiteral("null")) {
        client.sql(QStringLiteral("update telnyx_settings set quiet_hours_enabled = %1, spend_limit = %2")
                       .arg(quietHours ? QStringLiteral("true") : QStringLiteral("false"), spendLimit));
    }

    // A fixed-offset zone name whose wall clock shows `localHour` now (Etc/GMT-N is N hours east of UTC).
    static QString zoneShowing(int localHour) {
        int offset = localHour - QDateTime::currentDateTimeUtc().time().hour();
        offset = ((offset % 24) + 24 + 12) % 24 - 12;  // into -12..11
        if (offset == 0) {
            return QStringLiteral("Etc/GMT");
        }
        return QStringLiteral("Etc/GMT%1%2").arg(offset > 0 ? QLatin1Char('-') : QLatin1Char('+')).arg(std::abs(offset));
    }

    void contactIn(int n, const QString& zone) {
        contact(QStringLiteral("full_name, phone_mobile, timezone"),
                QStringLiteral("'Zone %1 %2', '%3', %4").arg(tag).arg(n).arg(number(n), zone.isEmpty() ? QStringLiteral("null") : "'" + zone + "'"));
    }

    // The answer's single result: its status and, when blocked, the reason.
    std::pair<std::string, std::string> sendTo(int n) {
        providerTakes(QStringLiteral("prov-%1-%2").arg(tag).arg(n));
        const Reply reply = send(Json{{"to", number(n).toStdString()}, {"body", "Hello"}}, QStringLiteral("agent3"));
        EXPECT_EQ(reply.status, 200) << reply.body.constData();
        const Json result = reply.json()["results"][0];
        return {text(result, "status"), text(result, "reason")};
    }

    QString monthCosts() const {
        return value(QStringLiteral(
            "select (select coalesce(sum(cost), 0) from sms_logs where created_at >= date_trunc('month', now() at time zone 'UTC') at time zone 'UTC') "
            "     + (select coalesce(sum(cost), 0) from call_logs where started_at >= date_trunc('month', now() at time zone 'UTC') at time zone 'UTC')"));
    }

private:
    QStringList m_settings;
};

TEST_F(SmsLimitsTest, QuietHoursFollowTheContactsZoneAndOnlyWhenEnabled) {
    // Mid-afternoon and two at night on the recipient's wall clock: hours away from either edge.
    const QString day = zoneShowing(14);
    const QString night = zoneShowing(2);
    ASSERT_TRUE(QTimeZone(day.toLatin1()).isValid() && QTimeZone(night.toLatin1()).isValid());
    contactIn(10, day);
    contactIn(11, night);
    contactIn(12, QString());
    const struct {
        const char* what;
        int to;
        bool quietHours;
        const char* status;
        const char* reason;
    } cases[] = {
        {"daytime there", 10, true, "sent", ""},
        {"night there", 11, true, "blocked", kQuietHours},
        {"night there, quiet hours off", 11, false, "sent", ""},
        {"contact without a zone", 12, true, "sent", ""},
        {"no contact holds the number", 13, true, "sent", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        settings(c.quietHours);
        const auto [status, reason] = sendTo(c.to);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(reason, c.reason);
    }
    EXPECT_EQ(logsTo(number(11)), 1);  // the blocked send wrote nothing
}

TEST_F(SmsLimitsTest, AMessageForLaterIsJudgedByTheHourItGoesOutThere) {
    // Two at night there now; twelve hours on it is mid-afternoon.
    contactIn(30, zoneShowing(2));
    settings(true);
    const Reply stored = send(Json{{"to", number(30).toStdString()}, {"body", "Tomorrow then"},
                                   {"scheduled_for", clock.now().addSecs(12 * 3600).toString(Qt::ISODateWithMs).toStdString()}},
                              QStringLiteral("agent3"));
    EXPECT_EQ(stored.json().value("scheduled", 0), 1) << stored.body.constData();
}

TEST_F(SmsLimitsTest, DueMessagesAreHeldToQuietHoursWhenTheyGoOut) {
    contactIn(20, zoneShowing(2));
    settings(false);
    const Reply stored = send(Json{{"to", number(20).toStdString()}, {"body", "Reminder"},
                                   {"scheduled_for", clock.now().addSecs(120).toString(Qt::ISODateWithMs).toStdString()}},
                              QStringLiteral("agent3"));
    ASSERT_EQ(stored.json().value("scheduled", 0), 1) << stored.body.constData();
    settings(true);
    clock.advance(std::chrono::minutes(3));
    EXPECT_EQ(QCoro::waitFor(dispatcher->run()), 0);
    const Json row = logRow(QString::fromStdString(text(stored.json()["results"][0], "id")));
    EXPECT_EQ(text(row, "status"), "rejected");
    EXPECT_EQ(text(row, "error_message"), kQuietHours);
    EXPECT_EQ(providerCalls(), 0);
}

TEST_F(SmsLimitsTest, TheSpendLimitCountsThisMonthsCallsAndMessages) {
    settings(false);
    // A costly call last month does not count.
    client.sql(QStringLiteral("insert into call_logs (to_number, cost, started_at) values "
                              "('%1', 1000, date_trunc('month', now() at time zone 'UTC') at time zone 'UTC' - interval '1 second')")
                   .arg(number(30)));
    settings(false, QStringLiteral("%1 + 1").arg(monthCosts()));
    EXPECT_EQ(sendTo(30), std::make_pair(std::string("sent"), std::string()));
    // A call this month brings the total up to the limit.
    const QString missing = value(QStringLiteral("select (select spend_limit from telnyx_settings) - (%1)").arg(monthCosts()));
    client.sql(QStringLiteral("insert into call_logs (to_number, cost) values ('%1', %2)").arg(number(31), missing));
    EXPECT_EQ(sendTo(31), std::make_pair(std::string("blocked"), std::string(kSpendLimit)));
    // A limit (kept to the cent) just above the total lets one more message out; its cost reaches it.
    settings(false, QStringLiteral("%1 + 0.01").arg(monthCosts()));
    EXPECT_EQ(sendTo(32).first, "sent");
    EXPECT_EQ(sendTo(33), std::make_pair(std::string("blocked"), std::string(kSpendLimit)));
    EXPECT_EQ(logsTo(number(31)) + logsTo(number(33)), 0);
    // No limit: nothing is blocked for cost.
    settings(false);
    EXPECT_EQ(sendTo(34).first, "sent");
}

}  // namespace
