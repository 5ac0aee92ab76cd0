/*
 * Runs queries, filters, upserts and a procedure call against a live backend through
 * SupabaseClient. Tests sign in a client per role, build a request with from() or rpc(), and wait
 * for it with await, which gives back the reply as Json or throws a PostgrestError. The database
 * outlives a test, so rows are named with uniqueTag() or randomE164() to stay apart from others.
 * Where a test changes a shared profile, it sets that field again in its last steps.
 */
#include "supabase_testing/backend_test.h"
#include "supabase_testing/scratch_booking_category.h"
#include "testing/await.h"
#include "testing/event_loop.h"

#include "supabase/errors.h"

#include <QRandomGenerator>

namespace zelmo::supabase {
namespace {

using zelmo::testing::await;

class BackendRestTest : public zelmo::testing::BackendTest {};

// The name after the exclamation mark is the foreign key to follow, so the embed does not depend
// on the server finding a single link between the two tables. The embedded row arrives under the
// key phone_numbers.
const QString kProfileColumns = QStringLiteral(
    "id, full_name, email, role, avatar_url, extension, agent_type, contact_number, presence, telnyx_credential_id, "
    "sip_username, assigned_number_id, is_active, last_seen_at, phone_numbers!profiles_assigned_number_fkey(phone_number)");

// A valid number (numbers are stored only when they are), in a block of New York exchanges.
QString randomE164() {
    // The upper bound is exclusive, so the draw runs from 4000000 to 4099998. It has seven digits
    // each time, which with the country code and 646 makes the eleven digits of a North American
    // number.
    return QStringLiteral("+1646%1").arg(QRandomGenerator::global()->bounded(4000000, 4099999));
}

QString userIdOf(SupabaseClient& client) {
    // The client must already have a session, because the id is dereferenced without a check.
    // Clients from signedIn() meet this.
    return *client.auth().currentUserId();
}

TEST_F(BackendRestTest, EmbedsTheAssignedNumberAsAnObjectOrNull) {
    auto admin = signedIn("super_admin");
    auto agent = signedIn("agent");
    auto member = signedIn("member");
    // The agent's own demo line goes back at the end: later tests and the demo rely on it.
    const Json before = await(admin->from("profiles").select("assigned_number_id").eq("id", userIdOf(*agent)).single());
    const QString number = randomE164();
    // Asking for the id with select() and single() makes the insert answer with the new row as one
    // object, so the id can be read by key and not through an array.
    const Json created = await(admin->from("phone_numbers").insert({{"phone_number", number.toStdString()}}).select("id").single());
    const std::string numberId = created["id"];
    await(admin->from("profiles").update({{"assigned_number_id", numberId}}).eq("id", userIdOf(*agent)).execute());

    const Json mine = await(agent->from("profiles").select(kProfileColumns).eq("id", userIdOf(*agent)).maybeSingle());
    // A profile has at most one assigned number, so the embed is compared with a plain object and
    // not with an array of one element.
    EXPECT_EQ(mine["phone_numbers"], Json({{"phone_number", number.toStdString()}}));
    const Json other = await(member->from("profiles").select(kProfileColumns).eq("id", userIdOf(*member)).maybeSingle());
    // A profile with no number must still come back as a row, with null only in the embed. An
    // embed that dropped such rows would leave maybeSingle() with nothing to return.
    EXPECT_TRUE(other["phone_numbers"].is_null());

    // The profile is pointed back at its earlier number before the new one is deleted, so the row
    // is no longer referenced when it goes. If there was no number before, this writes null back.
    await(admin->from("profiles").update({{"assigned_number_id", before["assigned_number_id"]}}).eq("id", userIdOf(*agent)).execute());
    await(admin->from("phone_numbers").remove().eq("id", QString::fromStdString(numberId)).execute());
}

TEST_F(BackendRestTest, HostileValuesInOrAndInFiltersMatchOnlyThemselves) {
    auto agent = signedIn("agent");
    const QString tag = uniqueTag();
    const zelmo::testing::ScratchBookingCategory category(tag);
    const auto booking = [&](const QString& name) {
        return Json{{"category_id", category.id().toStdString()}, {"agent_id", userIdOf(*agent).toStdString()}, {"name", name.toStdString()}};
    };
    // Comma and parentheses separate conditions in an or-tree and values in a list, quote and
    // backslash matter inside quoted values, and dot, colon and star have roles in filter syntax.
    // The last name adds text outside ASCII, spaces at both ends and a plus sign, which a query
    // string would turn into a space if it were not encoded.
    const QStringList hostile = {tag + "a,b)(c", tag + "x\"y\\z", tag + "p.q:r*", tag + " Zoë 東京 +1 "};
    Json rows = Json::array();
    for (const QString& name : hostile) {
        rows.push_back(booking(name));
    }
    // The decoy shares the tag but is in neither filter. A filter that matched too widely would
    // return it as a fifth row and break the counts of four.
    rows.push_back(booking(tag + "decoy"));
    await(agent->from("bookings").insert(rows).execute());

    QList<Filter> anyName;
    QList<FilterValue> names;
    for (const QString& name : hostile) {
        // The same four names are sent in two forms, as separate equality conditions joined by or,
        // and as one list for in(). The two forms are quoted in different surroundings, so each
        // needs its own query.
        anyName.append(Filter::eq("name", name));
        names.append(name);
    }
    const Json viaOr = await(agent->from("bookings").select("name").orWhere(anyName).execute());
    EXPECT_EQ(viaOr.size(), 4u) << viaOr.dump();
    const Json viaIn = await(agent->from("bookings").select("name").in("name", names).execute());
    EXPECT_EQ(viaIn.size(), 4u) << viaIn.dump();
    // A plain equality filter has no surrounding list or tree, so here the comma and parentheses
    // have to work as ordinary text. Quoting meant for the other two forms would make this match
    // nothing.
    const Json exact = await(agent->from("bookings").select("name").eq("name", hostile[0]).execute());
    EXPECT_EQ(exact.size(), 1u);

    // Text shaped like more conditions stays one value and matches nothing.
    const Json widened = await(agent->from("bookings")
                                   .select("id")
                                   .ilike("name", tag + "*")
                                   .orWhere({Filter::eq("name", "x\"),name.neq.(\""),
                                             Filter::eq("name", "),or(name.neq.x")})
                                   .execute());
    // The ilike pattern alone matches all five rows inserted above, so a single row here would
    // mean that part of the text was read as a condition of its own.
    EXPECT_TRUE(widened.empty()) << widened.dump();

}

TEST_F(BackendRestTest, UpsertResolvesOnTheNamedConflictTarget) {
    auto admin = signedIn("super_admin");
    const std::string path = ("/" + uniqueTag()).toStdString();
    // Names the columns whose unique constraint decides whether a row already exists.
    const UpsertOptions onRoleAndPath{{"role", "route_path"}};
    await(admin->from("feature_permissions").upsert({{"role", "agent"}, {"route_path", path}, {"enabled", true}}, onRoleAndPath).execute());
    // The pair from the first upsert exists by now, so this one updates that row, and enabled goes
    // from true to false.
    const Json second = await(admin->from("feature_permissions")
                                  .upsert({{"role", "agent"}, {"route_path", path}, {"enabled", false}}, onRoleAndPath)
                                  .select("role, route_path, enabled")
                                  .single());
    EXPECT_EQ(second["enabled"], false);
    const Json all = await(admin->from("feature_permissions").select("enabled").eq("route_path", QString::fromStdString(path)).execute());
    // A count of one shows that the second upsert changed the first row and did not add another
    // beside it.
    ASSERT_EQ(all.size(), 1u);

    // Without the conflict target the primary key decides, so the same pair is a unique violation.
    try {
        await(admin->from("feature_permissions").upsert({{"role", "agent"}, {"route_path", path}, {"enabled", true}}).execute());
        ADD_FAILURE() << "duplicate (role, route_path) accepted";
    } catch (const PostgrestError& e) {
        EXPECT_EQ(e.code(), "23505");
        // Code 23505 stands for any unique violation, so the constraint name is checked too, to
        // show that the (role, route_path) pair caused it.
        EXPECT_TRUE(e.message().contains("feature_permissions_role_route_path_key")) << e.message().toStdString();
    }
    await(admin->from("feature_permissions").remove().eq("route_path", QString::fromStdString(path)).execute());
}

TEST_F(BackendRestTest, SingleWithoutRowsAndUniqueViolationsAreTypedErrors) {
    auto admin = signedIn("super_admin");
    try {
        await(admin->from("profiles").select("id").eq("id", "00000000-0000-0000-0000-000000000000").single());
        ADD_FAILURE() << "single() returned without a row";
    } catch (const PostgrestError& e) {
        EXPECT_EQ(e.code(), "PGRST116");
        // PostgREST answers 406 when a request for exactly one object finds another number of
        // rows.
        EXPECT_EQ(e.httpStatus(), 406);
        // The details are Json and need not be text, so the type is tested first. The && keeps
        // get<std::string>() from throwing on another type.
        EXPECT_TRUE(e.details().is_string() && e.details().get<std::string>().find("0 rows") != std::string::npos)
            << e.details().dump();
    }
    // For the same query maybeSingle() treats no row as a normal result and gives a null Json,
    // where single() throws.
    EXPECT_TRUE(await(admin->from("profiles").select("id").eq("id", "00000000-0000-0000-0000-000000000000").maybeSingle()).is_null());

    const QString number = randomE164();
    await(admin->from("phone_numbers").insert({{"phone_number", number.toStdString()}}).execute());
    try {
        await(admin->from("phone_numbers").insert({{"phone_number", number.toStdString()}}).execute());
        ADD_FAILURE() << "duplicate number accepted";
    } catch (const PostgrestError& e) {
        EXPECT_EQ(e.code(), "23505");
        EXPECT_EQ(e.httpStatus(), 409);
        // Message and details are searched together, so the check holds whichever of them names
        // the constraint.
        const std::string text = e.message().toStdString() + " " + e.details().dump();
        EXPECT_NE(text.find("phone_numbers_phone_number_key"), std::string::npos) << text;
    }
    await(admin->from("phone_numbers").remove().eq("phone_number", number).execute());
}

TEST_F(BackendRestTest, ProcedureActsOnTheCaller) {
    auto agent = signedIn("agent");
    // The call passes a presence but no user id, so the server has to take the row to change from
    // the session. Reading the agent's own profile afterwards shows that it did.
    await(agent->rpc("set_presence", {{"p_presence", "busy"}}).execute());
    EXPECT_EQ(await(agent->from("profiles").select("presence").eq("id", userIdOf(*agent)).single())["presence"], "busy");
    await(agent->rpc("set_presence", {{"p_presence", "offline"}}).execute());
}

}  // namespace
}  // namespace zelmo::supabase
