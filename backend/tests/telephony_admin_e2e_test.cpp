// A number's whole life as a super admin sees it: bought from the provider stand-in, given to a user,
// routed to a ring group within business hours, the call destination checked on either side of
// closing time, then released. Everything written is put back.
#include "telephony_admin_fixture.h"

namespace zelmo::backend_tests {
namespace {

// Adds to the base fixture the agent's existing lines, read before the test and put back after it,
// and a query for where a call would go at a given instant.
class TelephonyAdminEndToEndTest : public TelephonyAdminTest {
protected:
    void SetUp() override {
        TelephonyAdminTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be checked again
        // before using the database.
        if (!IsSkipped() && !tag.isEmpty()) {
            // Giving the user this number moves their own off them; their lines' routing is put back.
            m_lines = client.sql(QStringLiteral("select id, routing_type, coalesce(routing_target::text, '') from phone_numbers "
                                                "where assigned_user_id = '%1'")
                                     .arg(userId(QStringLiteral("agent"))));
        }
    }

    // GoogleTest runs TearDown even when SetUp skipped the test, hence the guard. The base comes
    // last, since it removes the bought number and restores the shared rows.
    void TearDown() override {
        if (BackendClient::configured() && !tag.isEmpty()) {
            client.sql(QStringLiteral("delete from ring_groups where name = 'Sales %1'").arg(tag));
            for (const QStringList& line : m_lines) {
                // The base TearDown restores assigned_user_id from its copy of the table but not
                // the routing columns, so they are handled here. SetUp read a null target as empty
                // text, and nullif turns it back into null before the cast to uuid.
                client.sql(QStringLiteral("update phone_numbers set routing_type = '%2', routing_target = nullif('%3', '')::uuid "
                                          "where id = '%1'")
                               .arg(line.value(0), line.value(1), line.value(2)));
            }
        }
        TelephonyAdminTest::TearDown();
    }

    // destination, target and whether the number is open, at `instant`.
    QString destinationAt(const QString& numberId, const char* instant) const {
        // A null target is written as "-", so a closed line reads "voicemail - false". Joined to
        // text, is_open comes out as "true" or "false"; a boolean selected by itself arrives as
        // "t", as the test below expects.
        return value(QStringLiteral("select destination || ' ' || coalesce(target_id::text, '-') || ' ' || is_open "
                                    "from internal.routing_destination('%1', '%2')")
                         .arg(numberId, QLatin1String(instant)));
    }

    QList<QStringList> m_lines;  // the user's own lines when the test began: id, routing type, target
};

TEST_F(TelephonyAdminEndToEndTest, BuyAssignRouteToAGroupWithinHoursAndRelease) {
    // Number 1 is for sale and the account owns nothing. The settings then point at the connection
    // and profiles that account() has just created under this test's tag.
    account({1});
    useTestProfiles();
    const Reply bought = call(QStringLiteral("buy-number"), {{"phone_number", number(1).toStdString()}});
    ASSERT_EQ(bought.status, 200) << bought.body.constData();
    const QString id = value(QStringLiteral("select id from phone_numbers where phone_number = '%1'").arg(number(1)));
    ASSERT_EQ(column(1, "status"), QStringLiteral("active"));

    const QString agent = userId(QStringLiteral("agent"));
    const QString filter = QStringLiteral("phone_numbers?id=eq.") + id;
    // Only phone_numbers is patched. The profile pointing at the new number and the user's earlier
    // lines losing their owner must both follow from this one change.
    ASSERT_EQ(outcome(rest("PATCH", filter, {{"assigned_user_id", agent.toStdString()}}, QStringLiteral("super-admin"))), 1);
    EXPECT_EQ(value(QStringLiteral("select assigned_number_id from profiles where id = '%1'").arg(agent)), id);
    for (const QStringList& line : m_lines) {
        EXPECT_EQ(value(QStringLiteral("select assigned_user_id is null from phone_numbers where id = '%1'").arg(line.value(0))),
                  QStringLiteral("t"));
    }

    const Reply group = rest("POST", QStringLiteral("ring_groups"), {{"name", ("Sales " + tag).toStdString()}, {"ring_timeout", 30}},
                             QStringLiteral("super-admin"));
    ASSERT_EQ(outcome(group), 1) << group.body.constData();
    const std::string groupId = text(group.json()[0], "id");
    ASSERT_EQ(outcome(rest("POST", QStringLiteral("ring_group_members"), {{"ring_group_id", groupId}, {"user_id", agent.toStdString()}},
                           QStringLiteral("super-admin"))),
              1);
    Json week = Json::array();
    for (int day = 0; day < 7; ++day) {
        // Days count from Sunday as 0, so 1 to 5 are Monday to Friday, and 0 and 6 are marked
        // closed.
        const bool weekday = day >= 1 && day <= 5;
        // Closed days carry the same opening hours as the others, so is_closed has to win:
        // Saturday 10:00 lies between 09:00 and 17:00 and must still go to voicemail.
        week.push_back({{"phone_number_id", id.toStdString()}, {"day_of_week", day}, {"open_time", "09:00:00"}, {"close_time", "17:00:00"},
                        {"is_closed", !weekday}, {"timezone", "America/New_York"}});
    }
    ASSERT_EQ(outcome(rest("POST", QStringLiteral("business_hours"), week, QStringLiteral("super-admin"))), 7);
    // Sent once the group and the hours exist, because routing_target takes the group's id. From
    // here an open line rings the group and a closed one goes to voicemail.
    ASSERT_EQ(outcome(rest("PATCH", filter,
                           {{"timezone", "America/New_York"}, {"routing_type", "ring_group"}, {"routing_target", groupId},
                            {"after_hours_routing", "voicemail"}},
                           QStringLiteral("super-admin"))),
              1);

    // In January New York is five hours behind UTC, so 15:00Z is 10:00 and 22:00Z is 17:00. The
    // closing time itself is already closed: 16:59:59 still rings the group, and one second later
    // the call goes to voicemail.
    const struct {
        const char* what;
        const char* instant;
        std::string expected;
    } cases[] = {
        {"Wednesday 10:00 in New York", "2030-01-16T15:00:00Z", "ring_group " + groupId + " true"},
        {"Wednesday 16:59:59", "2030-01-16T21:59:59Z", "ring_group " + groupId + " true"},
        {"Wednesday 17:00", "2030-01-16T22:00:00Z", "voicemail - false"},
        {"Saturday 10:00", "2030-01-19T15:00:00Z", "voicemail - false"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(destinationAt(id, c.instant).toStdString(), c.expected);
    }

    const Reply released = call(QStringLiteral("release-number"), {{"phone_number_id", id.toStdString()}, {"confirm", true}});
    ASSERT_EQ(released.status, 200) << released.body.constData();
    // The row must survive its release: column() gives "-" for a missing row and empty text for a
    // null, so the next two checks prove that the fields were cleared and not that the row was
    // deleted.
    EXPECT_EQ(column(1, "status"), QStringLiteral("released"));
    EXPECT_EQ(column(1, "assigned_user_id"), QString());
    EXPECT_EQ(column(1, "routing_target"), QString());
    EXPECT_EQ(value(QStringLiteral("select coalesce(assigned_number_id::text, '') from profiles where id = '%1'").arg(agent)), QString());
    // The number has to be gone from the provider's account as well, so a release that changed
    // only the database would fail here.
    EXPECT_TRUE(provider->account().data()["owned_numbers"].empty());
}

}  // namespace
}  // namespace zelmo::backend_tests
