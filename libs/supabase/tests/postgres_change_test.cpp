/*
 * Checks how realtime change payloads become PostgresChange values and how a subscription filter
 * is written as JSON. Column types in the payload steer the conversion of the text values in a
 * record, so that a row looks the same as one read over REST.
 */
#include "supabase/postgres_change.h"

#include <gtest/gtest.h>

namespace zelmo::supabase {
namespace {

TEST(PostgresChangeTest, ConvertsValuesToTheirRestForm) {
    // The declared type decides the result: "t" becomes true in a bool column but stays "t" in a
    // text column. In an array, an unquoted NULL becomes null and a quoted comma does not split.
    // Timestamps get a T, and the short offset +00 becomes +00:00, while a timestamp without a
    // zone gains none.
    const Json data = Json::parse(R"({
      "schema":"public","table":"bookings","type":"UPDATE","commit_timestamp":"2025-03-01T10:15:30.123Z",
      "columns":[{"name":"id","type":"int8"},{"name":"done","type":"bool"},{"name":"meta","type":"jsonb"},
                 {"name":"tags","type":"_text"},{"name":"counts","type":"_int4"},{"name":"at","type":"timestamptz"},
                 {"name":"local","type":"timestamp"},{"name":"price","type":"numeric"},{"name":"note","type":"text"},
                 {"name":"shifted","type":"timestamptz"}],
      "record":{"id":"42","done":"t","meta":"{\"k\":[1]}","tags":"{vip,\"a,b\",NULL}","counts":"{1,2}",
                "at":"2025-03-01 10:15:30.123456+00","local":"2025-03-01 10:15:30","price":"12.50","note":"t",
                "shifted":"2025-03-01 10:15:30+05:30"},
      "old_record":{"id":42},
      "errors":null})");
    const auto change = PostgresChange::fromData(data);
    ASSERT_TRUE(change);
    EXPECT_EQ(change->type, ChangeEvent::Update);
    EXPECT_EQ(change->table, "bookings");
    const Json expected = Json::parse(R"({
      "id":42,"done":true,"meta":{"k":[1]},"tags":["vip","a,b",null],"counts":[1,2],
      "at":"2025-03-01T10:15:30.123456+00:00","local":"2025-03-01T10:15:30","price":12.5,"note":"t",
      "shifted":"2025-03-01T10:15:30+05:30"})");
    EXPECT_EQ(change->record, expected);
    // This id arrived as a number rather than text and must pass through unchanged.
    EXPECT_EQ(change->oldRecord, Json({{"id", 42}}));
}

TEST(PostgresChangeTest, MissingRecordsAreEmptyObjectsAndUnknownTypesAreRejected) {
    // Schema, table and columns are absent too, and the payload must still be accepted.
    const auto removed = PostgresChange::fromData({{"type", "DELETE"}, {"old_record", {{"id", "u1"}}}});
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->record, Json::object());
    EXPECT_EQ(removed->oldRecord, Json({{"id", "u1"}}));
    EXPECT_FALSE(PostgresChange::fromData({{"type", "TRUNCATE"}}));
}

TEST(PostgresChangeTest, BindingJsonAndEqualityFilter) {
    PostgresChangesFilter filter{ChangeEvent::All, "public", "profiles", PostgresChangesFilter::equals("id", "u-1")};
    EXPECT_EQ(filter.toJson(), Json({{"event", "*"}, {"schema", "public"}, {"table", "profiles"}, {"filter", "id=eq.u-1"}}));
    // An unset table or filter is left out of the JSON instead of being sent empty.
    EXPECT_EQ(PostgresChangesFilter{}.toJson(), Json({{"event", "*"}, {"schema", "public"}}));
}

}  // namespace
}  // namespace zelmo::supabase
