// Saving a ring group with its members in one procedure call, against the running backend: all of it
// or none of it, a new group saved again under its id stays one group, and only super admins write.
#include "routing_fixture.h"

#include <QUuid>

using zelmo::Json;
using zelmo::backend_tests::Reply;
using zelmo::backend_tests::RoutingTest;

namespace {

class RingGroupSaveTest : public RoutingTest {
protected:
    Reply save(const QString& id, bool create, const QString& name, const QStringList& members,
               const QString& who = QStringLiteral("super-admin")) {
        Json entries = Json::array();
        for (int i = 0; i < members.size(); ++i) {
            entries.push_back(Json{{"user_id", members[i].toStdString()}, {"priority", i + 1}});
        }
        return rpc("save_ring_group",
                   Json{{"p_id", id.toStdString()},
                        {"p_create", create},
                        {"p_name", (QStringLiteral("  ") + name + QLatin1Char(' ') + tag).toStdString()},
                        {"p_strategy", "sequential"},
                        {"p_ring_timeout", 30},
                        {"p_is_active", true},
                        {"p_members", entries}},
                   who);
    }
    // The group's members as "user id:priority", in ring order.
    QStringList members(const QString& group) {
        QStringList found;
        for (const QStringList& row : exec(QStringLiteral("select user_id || ':' || priority from ring_group_members "
                                                          "where ring_group_id = '%1' order by priority")
                                               .arg(group))) {
            found << row.value(0);
        }
        return found;
    }
    int groupsOfThisTest() { return count(QStringLiteral("select from ring_groups where name like '%%1'").arg(tag)); }
    static QString newId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }
};

TEST_F(RingGroupSaveTest, AGroupAndItsMembersAreSavedWholeOrNotAtAll) {
    const QString ana = userId(QStringLiteral("agent2"));
    const QString bo = userId(QStringLiteral("agent3"));
    const QString id = newId();

    const Reply created = save(id, true, QStringLiteral("Sales"), {ana, bo});
    ASSERT_EQ(created.status, 200) << created.body.constData();
    EXPECT_EQ(created.json(), id.toStdString());
    EXPECT_EQ(one(QStringLiteral("select name || '|' || strategy || '|' || ring_timeout from ring_groups where id = '%1'").arg(id)),
              QStringLiteral("Sales %1|sequential|30").arg(tag));
    EXPECT_EQ(members(id), (QStringList{ana + ":1", bo + ":2"}));
    const QString boRow = one(QStringLiteral("select id from ring_group_members where ring_group_id = '%1' and user_id = '%2'").arg(id, bo));

    // Sent again, say after its answer was lost: still one group, now as sent the second time.
    ASSERT_EQ(save(id, true, QStringLiteral("Sales desk"), {bo, ana}).status, 200);
    EXPECT_EQ(groupsOfThisTest(), 1);
    EXPECT_EQ(members(id), (QStringList{bo + ":1", ana + ":2"}));

    // A member that cannot be written fails the whole save: name and members stay as they were.
    const Reply refused = save(id, false, QStringLiteral("Broken"), {bo, newId()});
    EXPECT_GE(refused.status, 400);
    EXPECT_EQ(one(QStringLiteral("select name from ring_groups where id = '%1'").arg(id)), QStringLiteral("Sales desk %1").arg(tag));
    EXPECT_EQ(members(id), (QStringList{bo + ":1", ana + ":2"}));

    // Members left out leave; those kept keep their row.
    ASSERT_EQ(save(id, false, QStringLiteral("Sales desk"), {bo}).status, 200);
    EXPECT_EQ(members(id), QStringList{bo + ":1"});
    EXPECT_EQ(one(QStringLiteral("select id from ring_group_members where ring_group_id = '%1'").arg(id)), boRow);
    ASSERT_EQ(save(id, false, QStringLiteral("Sales desk"), {}).status, 200);
    EXPECT_TRUE(members(id).isEmpty());
}

TEST_F(RingGroupSaveTest, AnEditOfAGoneGroupAndCallersOtherThanSuperAdminsChangeNothing) {
    const Reply gone = save(newId(), false, QStringLiteral("Gone"), {});
    EXPECT_EQ(gone.status, 404) << gone.body.constData();
    EXPECT_EQ(groupsOfThisTest(), 0);

    const QString group = ringGroup(QStringLiteral("Kept"), {userId(QStringLiteral("agent2"))});
    for (const QString& who : {QStringLiteral("admin"), QStringLiteral("agent"), QStringLiteral("member")}) {
        SCOPED_TRACE(who.toStdString());
        EXPECT_EQ(save(group, false, QStringLiteral("Taken"), {}, who).status, 403);
        EXPECT_EQ(save(newId(), true, QStringLiteral("Made"), {}, who).status, 403);
    }
    EXPECT_EQ(groupsOfThisTest(), 1);
    EXPECT_EQ(members(group).size(), 1);
}

}  // namespace
