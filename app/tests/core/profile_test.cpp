/*
 * Checks how a JSON row becomes a Profile and which strings, labels and colours the role, agent
 * type and presence values carry. The Profile tests start from a row, most of them from one
 * complete row with a single column changed, pass it through Profile::fromMap and read the
 * accessors. Absent columns and unknown strings must yield defaults, while a column of the wrong
 * JSON type must throw. The later tests fix what equality and hashing cover, what copyWith keeps
 * and when a profile counts as having a softphone.
 */
#include "core/errors/app_failure.h"
#include "features/auth/domain/profile.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <utility>

namespace zelmo {
namespace {

// The role and presence differ on purpose from the fallbacks: "agent" is not member and "busy" is
// not offline, so a test that sees a fallback knows the column's value was dropped.
Json baseRow() {
    return Json{{"id", "u-1"}, {"full_name", "Ana Cruz"}, {"email", "ana@example.com"}, {"role", "agent"},
                {"presence", "busy"}};
}

// Takes the row by value, so calls can be nested and the caller's row stays as it was. A key that
// exists is overwritten, a new one is added.
Json withField(Json row, const char* key, Json value) {
    row[key] = std::move(value);
    return row;
}

TEST(Profile, ReadsAFullRow) {
    const Json row = Json::parse(R"({
        "id": "u-1", "full_name": "  Ana Cruz ", "email": "ana@example.com", "role": "super_admin",
        "avatar_url": "https://x/a.png", "extension": "101", "agent_type": "outsource",
        "contact_number": "+12025550123", "presence": "available", "telnyx_credential_id": "cred",
        "sip_username": "ana", "assigned_number_id": "n-1", "is_active": false,
        "last_seen_at": "2025-03-05T14:07:09.123456+00:00", "phone_numbers": {"phone_number": "+12025550100"}
    })");
    const Profile p = Profile::fromMap(row);
    EXPECT_EQ(p.id(), "u-1");
    EXPECT_EQ(p.fullName(), "Ana Cruz");
    EXPECT_EQ(p.role(), AppRole::superAdmin);
    EXPECT_EQ(p.agentType(), AgentType::outsource);
    EXPECT_EQ(p.presence(), AgentPresence::available);
    EXPECT_EQ(p.extension(), "101");
    EXPECT_EQ(p.assignedNumberId(), "n-1");
    EXPECT_EQ(p.phoneNumber(), "+12025550100");
    EXPECT_FALSE(p.isActive());
    EXPECT_FALSE(p.address().has_value());
    ASSERT_TRUE(p.lastSeenAt().has_value());
    EXPECT_EQ(p.lastSeenAt()->timeSpec(), Qt::LocalTime);
    // The row carries microseconds but QTime holds milliseconds, so .123456 is expected as 123.
    // Both sides are in UTC, which keeps the check independent of the machine's zone.
    EXPECT_EQ(p.lastSeenAt()->toUTC(), QDateTime(QDate(2025, 3, 5), QTime(14, 7, 9, 123), QTimeZone::utc()));
    EXPECT_TRUE(p.hasSoftphone());
}

TEST(Profile, DefaultsForMissingColumns) {
    // "yesterday" is no timestamp and must read as absent instead of throwing. The assigned number
    // id comes without its phone_numbers object, so the id alone must not produce a phone number.
    const Profile p = Profile::fromMap(Json{{"id", "u-2"}, {"assigned_number_id", "n-9"}, {"last_seen_at", "yesterday"}});
    EXPECT_EQ(p.fullName(), "Unnamed user");
    EXPECT_EQ(p.email(), "");
    EXPECT_EQ(p.role(), AppRole::member);
    EXPECT_EQ(p.presence(), AgentPresence::offline);
    EXPECT_FALSE(p.agentType().has_value());
    EXPECT_TRUE(p.isActive());
    EXPECT_FALSE(p.phoneNumber().has_value());
    EXPECT_FALSE(p.lastSeenAt().has_value());
    EXPECT_FALSE(p.hasSoftphone());
}

TEST(Profile, BlankNameFallsBackToTheUntrimmedEmail) {
    // Trimming decides only whether the name is blank; the email that replaces it keeps its
    // leading space. With neither name nor email, the fixed text is the last resort.
    const Json row = withField(withField(baseRow(), "full_name", "   "), "email", " ana@example.com");
    EXPECT_EQ(Profile::fromMap(row).fullName(), " ana@example.com");
    EXPECT_EQ(Profile::fromMap(withField(Json{{"id", "u"}}, "full_name", "  ")).fullName(), "Unnamed user");
}

TEST(Profile, UnknownWireValues) {
    // All three columns are strings, so the type is right and only the value is unknown. Role and
    // presence fall back to their defaults, while the agent type has none and stays empty.
    const Json row = withField(withField(withField(baseRow(), "role", "owner"), "presence", "dnd"), "agent_type", "x");
    const Profile p = Profile::fromMap(row);
    EXPECT_EQ(p.role(), AppRole::member);
    EXPECT_EQ(p.presence(), AgentPresence::offline);
    EXPECT_FALSE(p.agentType().has_value());
    EXPECT_EQ(AppRole::fromWire(QStringLiteral("Admin")), AppRole::member);  // exact match only
}

TEST(Profile, WronglyTypedColumnsFailWithTheGenericText) {
    // In order: a number for a string, a string for a boolean, an array where one object is
    // expected, a row without its id, and a row that is no object. None may be read as a default,
    // unlike the missing optional columns above.
    const std::vector<Json> rows = {
        withField(baseRow(), "role", 3),
        withField(baseRow(), "is_active", "yes"),
        withField(baseRow(), "phone_numbers", Json::array({Json{{"phone_number", "+1"}}})),
        Json{{"full_name", "No Id"}},
        Json::array(),
    };
    for (const Json& row : rows) {
        SCOPED_TRACE(row.dump());
        try {
            Profile::fromMap(row);
            ADD_FAILURE() << "expected a type error";
        } catch (const std::exception& e) {
            const AppFailure failure = AppFailure::from(e);
            EXPECT_EQ(failure.message(), "Something went wrong. Please try again.");
            EXPECT_EQ(failure.code(), "unknown");
        }
    }
}

TEST(Profile, EqualityAndHashCoverOnlyTheDecidingFields) {
    const Profile base = Profile::fromMap(withField(baseRow(), "telnyx_credential_id", "cred"));
    const std::vector<Json> sameRows = {
        withField(baseRow(), "email", "other@example.com"),
        withField(baseRow(), "extension", "202"),
        withField(baseRow(), "phone_numbers", Json{{"phone_number", "+12025550100"}}),
    };
    // Copies each row because the credential must be added to it: it takes part in equality, and
    // without it every comparison would fail for that reason instead of testing the changed
    // column.
    for (Json row : sameRows) {
        row["telnyx_credential_id"] = "cred";
        const Profile other = Profile::fromMap(row);
        EXPECT_EQ(other, base);
        // Equal profiles must hash alike, or a hashed container could hold both as different keys.
        EXPECT_EQ(std::hash<Profile>{}(other), std::hash<Profile>{}(base));
    }
    EXPECT_NE(Profile::fromMap(withField(baseRow(), "telnyx_credential_id", "other")), base);
    EXPECT_NE(Profile::fromMap(baseRow()), base);  // absent credential
    EXPECT_NE(base.copyWith(AgentPresence::away), base);
}

TEST(Profile, CopyWithChangesOnlyPresence) {
    const Profile base = Profile::fromMap(withField(baseRow(), "extension", "101"));
    const Profile away = base.copyWith(AgentPresence::away);
    EXPECT_EQ(away.presence(), AgentPresence::away);
    EXPECT_EQ(away.extension(), "101");
    // Going back to busy, the row's own presence, must give an equal profile. Equality ignores the
    // extension, which is why that is checked by itself above.
    EXPECT_EQ(away.copyWith(AgentPresence::busy), base);
}

TEST(Profile, HasSoftphoneNeedsANonBlankCredential) {
    // Three spaces count as no credential, but " c " counts as one despite the spaces around it.
    EXPECT_FALSE(Profile::fromMap(withField(baseRow(), "telnyx_credential_id", "   ")).hasSoftphone());
    EXPECT_TRUE(Profile::fromMap(withField(baseRow(), "telnyx_credential_id", " c ")).hasSoftphone());
}

TEST(WireEnums, WireLabelAndDisplayData) {
    EXPECT_EQ(AppRole(AppRole::superAdmin).wire(), "super_admin");
    EXPECT_EQ(AppRole(AppRole::superAdmin).label(), "Super Admin");
    EXPECT_EQ(AppRole::fromWire(QStringLiteral("super_admin")).index(), 0);
    EXPECT_EQ(AgentType(AgentType::zelmo).label(), "ZELMO");
    // The colours are written as 0xAARRGGBB, so the leading FF demands full opacity as well as the
    // right shade. Each presence must also survive the trip to its wire string and back.
    const std::pair<AgentPresence, QRgb> presences[] = {{AgentPresence::available, 0xFF15803D},
                                                        {AgentPresence::busy, 0xFFB45309},
                                                        {AgentPresence::away, 0xFF6D28D9},
                                                        {AgentPresence::offline, 0xFF94A3B8}};
    for (const auto& [presence, rgb] : presences) {
        EXPECT_EQ(AgentPresence::fromWire(presence.wire()), presence);
        EXPECT_EQ(presence.color().rgba(), rgb) << presence.wire().toStdString();
        EXPECT_FALSE(presence.icon().isEmpty());
    }
    EXPECT_EQ(AgentType(AgentType::zelmo).color().rgba(), 0xFF0F6CBDu);
    EXPECT_EQ(AgentType(AgentType::outsource).color().rgba(), 0xFFEA580Cu);
}

}  // namespace
}  // namespace zelmo
