/*
 * Pins how rows from the backend become phone number, business hours and ring group records.
 * Missing or unknown values fall back to defaults, lists come out sorted whatever order they
 * arrived in, and a column of the wrong type fails the whole row instead of being defaulted. The
 * rows are built in place as Json and passed to fromMap, so no client or network is involved.
 */
#include "core/errors/app_failure.h"
#include "features/routing/domain/number_routing.h"
#include "features/routing/domain/ring_group.h"

#include <gtest/gtest.h>

using namespace zelmo;

namespace {

// Each text is read by both types, so a row also shows that a word of one type means nothing to
// the other: "ring_group" is a routing type but leaves the strategy at simultaneous. Matching is
// case-sensitive, and the enumerator spelling "ringGroup" is not a wire text. A null string and no
// string give the same defaults.
TEST(RoutingRecords, WireTextsReadExactlyOrAsTheirDefault) {
    const struct {
        std::optional<QString> wire;
        RoutingType type;
        RingStrategy strategy;
    } cases[] = {
        {QStringLiteral("ring_group"), RoutingType::ringGroup, RingStrategy::simultaneous},
        {QStringLiteral("user"), RoutingType::user, RingStrategy::simultaneous},
        {QStringLiteral("forward"), RoutingType::forward, RingStrategy::simultaneous},
        {QStringLiteral("ringGroup"), RoutingType::voicemail, RingStrategy::simultaneous},
        {QStringLiteral("round_robin"), RoutingType::voicemail, RingStrategy::roundRobin},
        {QStringLiteral("sequential"), RoutingType::voicemail, RingStrategy::sequential},
        {QStringLiteral("Sequential"), RoutingType::voicemail, RingStrategy::simultaneous},
        {QString(), RoutingType::voicemail, RingStrategy::simultaneous},
        {std::nullopt, RoutingType::voicemail, RingStrategy::simultaneous},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RoutingType::fromWire(c.wire), c.type) << c.wire.value_or(QStringLiteral("<none>")).toStdString();
        EXPECT_EQ(RingStrategy::fromWire(c.wire), c.strategy) << c.wire.value_or(QStringLiteral("<none>")).toStdString();
    }
}

TEST(RoutingRecords, ANumberRowReadsWithItsDefaultsAndSortedDays) {
    // An explicit null for after-hours routing reads as no routing at all, unlike the unknown text
    // "xyz" below, which reads as voicemail.
    const NumberRouting bare = NumberRouting::fromMap(Json{{"id", "n1"}, {"after_hours_routing", nullptr}});
    EXPECT_EQ(bare.phoneNumber, QString());
    EXPECT_EQ(bare.routingType, RoutingType::voicemail);
    EXPECT_EQ(bare.ringTimeout, 20);
    EXPECT_EQ(bare.timezone, QStringLiteral("America/New_York"));
    EXPECT_FALSE(bare.afterHoursRouting);
    EXPECT_FALSE(bare.assignedUserName);
    EXPECT_TRUE(bare.businessHours.empty());
    EXPECT_EQ(bare.openDays(), 0);

    // The days arrive as 3, 1 and 5.7. Fractions are cut off, not rounded, so 5.7 becomes day 5
    // and a timeout of 30.9 becomes 30.
    const Json row{{"id", "n2"},
                   {"phone_number", "+12125550100"},
                   {"routing_type", "ring_group"},
                   {"routing_target", "g1"},
                   {"ring_timeout", 30.9},
                   {"timezone", "Asia/Manila"},
                   {"after_hours_routing", "xyz"},
                   {"supports_voice", true},
                   {"profiles", {{"full_name", "Ana Reyes"}}},
                   {"business_hours",
                    Json::array({{{"phone_number_id", "n2"}, {"day_of_week", 3}, {"is_closed", true}},
                                 {{"phone_number_id", "n2"}, {"day_of_week", 1}, {"open_time", "08:30:00"}},
                                 {{"phone_number_id", "n2"}, {"day_of_week", 5.7}}})}};
    const NumberRouting number = NumberRouting::fromMap(row);
    EXPECT_EQ(number.routingType, RoutingType::ringGroup);
    EXPECT_EQ(number.ringTimeout, 30);
    EXPECT_EQ(number.afterHoursRouting, std::optional<RoutingType>(RoutingType::voicemail));
    EXPECT_EQ(number.assignedUserName, QStringLiteral("Ana Reyes"));
    // Stops the test here on a wrong count, since the lines below index into the list.
    ASSERT_EQ(number.businessHours.size(), 3u);
    EXPECT_EQ(number.businessHours[0].dayOfWeek, 1);
    EXPECT_EQ(number.businessHours[0].openTime, QStringLiteral("08:30:00"));
    // Only the opening time was given for this day, so the closing time is the default.
    EXPECT_EQ(number.businessHours[0].closeTime, QStringLiteral("17:00:00"));
    EXPECT_EQ(number.businessHours[1].dayOfWeek, 3);
    EXPECT_EQ(number.businessHours[2].dayOfWeek, 5);
    EXPECT_FALSE(number.businessHours[2].isClosed);
    // Three days are listed and day 3 is closed, which leaves two open. Days without a row are not
    // counted as open.
    EXPECT_EQ(number.openDays(), 2);
}

TEST(RoutingRecords, ARingGroupSortsItsMembersByPriority) {
    const RingGroup empty = RingGroup::fromMap(Json{{"id", "g0"}});
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_TRUE(empty.isActive);
    EXPECT_EQ(empty.strategy, RingStrategy::simultaneous);
    EXPECT_EQ(empty.ringTimeout, 20);

    const Json member3{{"id", "m3"}, {"user_id", "u3"}, {"priority", 3}, {"ring_group_id", "g1"}};
    const Json member1{{"id", "m1"}, {"user_id", "u1"}, {"priority", 1}, {"profiles", {{"full_name", "Bo"}, {"presence", nullptr}}}};
    const Json member2{{"id", "m2"}, {"user_id", "u2"}};  // priority missing reads as 1, after the stated 1
    // The members arrive as 3, 1, 2. Two of them share priority 1, so the expected order also
    // needs a sort that keeps equal priorities in the order they came.
    const RingGroup group = RingGroup::fromMap(
        Json{{"id", "g1"}, {"name", "Sales"}, {"strategy", "sequential"}, {"is_active", false}, {"ring_group_members", {member3, member1, member2}}});
    ASSERT_EQ(group.members.size(), 3u);
    EXPECT_EQ(group.members[0].userId, QStringLiteral("u1"));
    EXPECT_EQ(group.members[0].fullName, QStringLiteral("Bo"));
    EXPECT_EQ(group.members[1].userId, QStringLiteral("u2"));
    EXPECT_EQ(group.members[2].userId, QStringLiteral("u3"));
    EXPECT_FALSE(group.members[2].fullName);
    EXPECT_FALSE(group.isActive);
}

TEST(RoutingRecords, WronglyTypedColumnsFailTheRow) {
    // Each read has one fault: a missing id, phone_number_id or user_id, or a value of the wrong
    // type, such as 0 or "true" where a boolean belongs. The last one sits in the nested profile,
    // so a bad joined row fails its parent too.
    const std::vector<std::function<void()>> reads{
        [] { NumberRouting::fromMap(Json{{"phone_number", "+1"}}); },
        [] { NumberRouting::fromMap(Json{{"id", "n"}, {"ring_timeout", "20"}}); },
        [] { NumberRouting::fromMap(Json{{"id", "n"}, {"supports_voice", "yes"}}); },
        [] { NumberRouting::fromMap(Json{{"id", "n"}, {"business_hours", Json::array({{{"day_of_week", 1}}})}}); },
        [] { NumberRouting::fromMap(Json{{"id", "n"}, {"business_hours", Json::array({{{"phone_number_id", "n"}, {"is_closed", 0}}})}}); },
        [] { RingGroup::fromMap(Json{{"id", "g"}, {"is_active", "true"}}); },
        [] { RingGroup::fromMap(Json{{"id", "g"}, {"ring_group_members", Json::array({{{"id", "m"}}})}}); },
        [] { RingGroupMember::fromMap(Json{{"id", "m"}, {"user_id", "u"}, {"ring_group_id", 7}}); },
        [] { RingGroupMember::fromMap(Json{{"id", "m"}, {"user_id", "u"}, {"profiles", {{"extension", 101}}}}); },
    };
    for (std::size_t n = 0; n < reads.size(); ++n) {
        try {
            reads[n]();
            ADD_FAILURE() << "read " << n << " should fail";
        } catch (const std::exception& error) {
            // Compared with the message of an arbitrary runtime_error, so the test holds whatever
            // the wording is: a parse error must get the same general message and bring no details
            // of its own.
            EXPECT_EQ(AppFailure::from(error).message(), AppFailure::from(std::runtime_error("x")).message()) << n;
        }
    }
}

TEST(RoutingRecords, CopyWithKeepsTheDayAndDefaultDaysCloseTheWeekend) {
    // Days count from 0 for Sunday to 6 for Saturday, so 1 is an open weekday.
    const BusinessHours monday = BusinessHours::defaultDay(QStringLiteral("n1"), 1);
    EXPECT_FALSE(monday.isClosed);
    EXPECT_TRUE(BusinessHours::defaultDay(QStringLiteral("n1"), 0).isClosed);
    EXPECT_TRUE(BusinessHours::defaultDay(QStringLiteral("n1"), 6).isClosed);
    // The arguments are opening time, closing time and closed flag. An empty one keeps the old
    // value, here the default 09:00:00.
    const BusinessHours changed = monday.copyWith(std::nullopt, QStringLiteral("18:30:00"), true);
    EXPECT_EQ(changed.openTime, QStringLiteral("09:00:00"));
    EXPECT_EQ(changed.closeTime, QStringLiteral("18:30:00"));
    EXPECT_TRUE(changed.isClosed);
    EXPECT_EQ(changed.dayOfWeek, 1);
    EXPECT_EQ(changed.phoneNumberId, QStringLiteral("n1"));
}

}  // namespace
