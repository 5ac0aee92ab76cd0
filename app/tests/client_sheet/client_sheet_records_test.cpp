/*
 * Builds the client sheet's records from decoded JSON maps and checks the fields that come out.
 * Valid maps go through a static fromMap, and the results are compared with the defaults, bounds
 * and text forms the sheet relies on; maps holding the wrong kind must raise RowTypeError instead.
 * Small helpers supply a row with its required ids and a column with a chosen key, so a case
 * spells out just what it is about. Later tests cover what is worked out once a record is read: a
 * row's display name, a day's date, a change's shown text and the palette's shades.
 */
#include "base/manual_clock.h"
#include "core/errors/row_type_error.h"
#include "features/client_sheet/domain/zelmo_column.h"
#include "features/client_sheet/domain/zelmo_day.h"
#include "features/client_sheet/domain/zelmo_month.h"
#include "features/client_sheet/domain/zelmo_row.h"
#include "features/client_sheet/domain/zelmo_row_change.h"
#include "features/client_sheet/domain/zelmo_row_colors.h"
#include "features/client_sheet/domain/zelmo_year.h"

#include <gtest/gtest.h>

#include <limits>

namespace zelmo {
namespace {

// Starts from the two ids ZelmoRow::fromMap requires and lays extra over them key by key, so a
// refused row is refused for its own column and not for want of an id.
Json rowWith(Json extra) {
    Json row{{"id", "r1"}, {"day_id", "d1"}};
    for (const auto& item : extra.items()) {
        row[item.key()] = item.value();
    }
    return row;
}

// isSystem decides where ZelmoRow::cell looks the key up, so tests pass it explicitly. The id is
// derived from the key, such as "c-age" for "age".
ZelmoColumn column(const char* key, bool isSystem) {
    ZelmoColumn column;
    column.id = QStringLiteral("c-") + QLatin1String(key);
    column.key = QLatin1String(key);
    column.isSystem = isSystem;
    return column;
}

TEST(ZelmoColumnRecord, WidthTypeAndOptionsTakeTheirDefaultsAndBounds) {
    // Widths are held to 60 through 400, and 140 is used when none is given: 20 becomes 60, 1000
    // becomes 400, while 99.5 passes through with its fraction.
    const struct {
        Json width;
        double expected;
    } widths[] = {{nullptr, 140}, {20, 60}, {1000, 400}, {99.5, 99.5}, {60, 60}, {-1e300, 60}};
    for (const auto& c : widths) {
        Json row{{"id", "c1"}, {"column_key", "zip"}};
        // Null here means the width key is left out of the map altogether, so the default is
        // tested for an absent column.
        if (!c.width.is_null()) {
            row["width"] = c.width;
        }
        EXPECT_DOUBLE_EQ(ZelmoColumn::fromMap(row).width, c.expected) << c.width.dump();
    }

    // Type names match exactly, case included. An unknown name such as "checkbox" or "Phone" reads
    // as text instead of raising RowTypeError, so the column still loads. Null is passed as a real
    // null value here, not left out.
    const struct {
        Json wire;
        ZelmoColumnType expected;
    } types[] = {{"phone", ZelmoColumnType::phone}, {"agent", ZelmoColumnType::agent}, {"checkbox", ZelmoColumnType::text},
                 {"", ZelmoColumnType::text},       {"Phone", ZelmoColumnType::text}, {nullptr, ZelmoColumnType::text}};
    for (const auto& c : types) {
        const ZelmoColumn read = ZelmoColumn::fromMap({{"id", "c1"}, {"column_key", "k"}, {"data_type", c.wire}});
        EXPECT_EQ(read.type, c.expected) << c.wire.dump();
    }

    // Options of mixed kinds become text and nulls are dropped, so four entries give three. With
    // no label in the map the label stays empty; the key is not used in its place.
    const ZelmoColumn dropdown = ZelmoColumn::fromMap(
        {{"id", "c1"}, {"column_key", "site"}, {"options", {"North", 2, nullptr, true}}, {"is_system", true}});
    EXPECT_EQ(dropdown.options, QStringList({"North", "2", "true"}));
    EXPECT_TRUE(dropdown.isSystem);
    EXPECT_EQ(dropdown.label, "");
}

// Every record refuses a row whose required ids are missing or whose columns hold the wrong kind.
TEST(ClientSheetRecords, WronglyTypedRowsCannotBeRead) {
    // The reads are wrapped in functions so that the throw happens inside EXPECT_THROW. In these
    // brace lists, a list made up entirely of pairs that begin with a string becomes a JSON object
    // and other non-empty lists become arrays: {{"a", 1}} is an object, {1, 2} is an array.
    // Json::array() is spelled out because empty braces would not give an array.
    const struct {
        const char* what;
        std::function<void()> read;
    } cases[] = {
        {"year without id", [] { ZelmoYear::fromMap({{"year", 2026}}); }},
        {"year without number", [] { ZelmoYear::fromMap({{"id", "y"}}); }},
        {"year as text", [] { ZelmoYear::fromMap({{"id", "y"}, {"year", "2026"}}); }},
        {"month without year id", [] { ZelmoMonth::fromMap({{"id", "m"}, {"name", "MARCH"}}); }},
        {"month number as text", [] { ZelmoMonth::fromMap({{"id", "m"}, {"year_id", "y"}, {"month_number", "3"}}); }},
        {"day without month", [] { ZelmoDay::fromMap({{"id", "d"}}); }},
        {"day label as number", [] { ZelmoDay::fromMap({{"id", "d"}, {"month_id", "m"}, {"day_label", 5}}); }},
        {"column without key", [] { ZelmoColumn::fromMap({{"id", "c"}}); }},
        {"column visible as text", [] { ZelmoColumn::fromMap({{"id", "c"}, {"column_key", "k"}, {"is_visible", "yes"}}); }},
        {"column options as text", [] { ZelmoColumn::fromMap({{"id", "c"}, {"column_key", "k"}, {"options", "a,b"}}); }},
        {"row without day", [] { ZelmoRow::fromMap({{"id", "r"}}); }},
        {"row id as number", [] { ZelmoRow::fromMap({{"id", 7}, {"day_id", "d"}}); }},
        {"system value as object", [] { ZelmoRow::fromMap(rowWith({{"status", {{"a", 1}}}})); }},
        {"system value as list", [] { ZelmoRow::fromMap(rowWith({{"age", {1, 2}}})); }},
        {"extra data as text", [] { ZelmoRow::fromMap(rowWith({{"extra_data", "{}"}})); }},
        {"highlights as list", [] { ZelmoRow::fromMap(rowWith({{"cell_highlights", {"zip"}}})); }},
        {"spacer as text", [] { ZelmoRow::fromMap(rowWith({{"is_spacer", "true"}})); }},
        {"sort order as text", [] { ZelmoRow::fromMap(rowWith({{"sort_order", "10"}})); }},
        {"agent embed as text", [] { ZelmoRow::fromMap(rowWith({{"agent", "Ada"}})); }},
        {"agent name as number", [] { ZelmoRow::fromMap(rowWith({{"agent", {{"full_name", 1}}}})); }},
        {"contact id as number", [] { ZelmoRow::fromMap(rowWith({{"contact_id", 1}})); }},
        {"changes as list", [] { ZelmoRowChange::fromMap({{"changes", Json::array()}}); }},
        {"change as text", [] { ZelmoRowChange::fromMap({{"changes", {{"zip", "1 -> 2"}}}}); }},
        {"editor as text", [] { ZelmoRowChange::fromMap({{"changed_by", "Ada"}}); }},
    };
    for (const auto& c : cases) {
        EXPECT_THROW(c.read(), RowTypeError) << c.what;
    }
}

TEST(ClientSheetRecords, WholeNumbersAreTruncatedWithoutOverflow) {
    EXPECT_EQ(ZelmoYear::fromMap({{"id", "y"}, {"year", 2026.9}}).year, 2026);
    // Fractions are cut towards zero, so -3.5 gives -3 and not -4.
    EXPECT_EQ(ZelmoYear::fromMap({{"id", "y"}, {"year", -3.5}}).year, -3);
    // Converting a double outside int's range is undefined in C++, so the value has to be bounded
    // before the cast; 1e300 ends at the largest int.
    EXPECT_EQ(ZelmoYear::fromMap({{"id", "y"}, {"year", 1e300}}).year, std::numeric_limits<int>::max());
    // The same bound holds for a value JSON keeps as a 64-bit integer; plain narrowing of this one
    // to 32 bits would give -1.
    EXPECT_EQ(ZelmoRow::fromMap(rowWith({{"sort_order", 9223372036854775807LL}})).sortOrder, std::numeric_limits<int>::max());
    EXPECT_EQ(ZelmoRow::fromMap(rowWith({{"sort_order", 10.75}})).sortOrder, 10);
}

TEST(ZelmoRowRecord, ReadsEveryFieldAndDefaults) {
    // A row with nothing but its ids still reads. The 26 system keys are present with null values,
    // so a lookup by key finds an entry even when the column was not sent.
    const ZelmoRow bare = ZelmoRow::fromMap(rowWith(Json::object()));
    EXPECT_EQ(bare.rowColor, "white");
    EXPECT_TRUE(bare.extraData.is_object() && bare.extraData.empty());
    EXPECT_TRUE(bare.cellHighlights.empty());
    EXPECT_FALSE(bare.isSpacer);
    EXPECT_EQ(bare.sortOrder, 0);
    EXPECT_EQ(bare.updatedAt, std::nullopt);
    EXPECT_EQ(bare.updatedAtText, std::nullopt);
    ASSERT_EQ(bare.values.size(), 26u);
    // The index moves in step with the iteration, so this needs the object to hand its keys back
    // in kSystemKeys order, not merely to hold them.
    std::size_t at = 0;
    for (const auto& item : bare.values.items()) {
        EXPECT_EQ(item.key(), ZelmoRow::kSystemKeys[at++]);  // in the sheet's order
        EXPECT_TRUE(item.value().is_null());
    }

    const ZelmoRow full = ZelmoRow::fromMap(rowWith({
        {"first_name", "Ada"},
        {"age", 41},
        {"tf", true},
        {"unknown_column", "ignored"},
        {"extra_data", {{"gift2", "mug"}, {"score", "extra"}}},
        {"agent", {{"full_name", "Agent Smith"}}},
        {"updated_by", {{"full_name", nullptr}}},
        {"primary_number_e164", "+12125550107"},
        {"row_color", "green"},
        {"cell_highlights", {{"zip", "red"}, {"age", 3}, {"tf", nullptr}}},
        {"is_spacer", true},
        {"sort_order", 30},
        {"updated_at", "2026-03-05T10:15:00.123456+00:00"},
    }));
    EXPECT_EQ(full.values["first_name"], "Ada");
    EXPECT_EQ(full.values["age"], 41);
    EXPECT_EQ(full.values["tf"], true);
    // A key outside the system list is dropped without an error, so an extra column in the reply
    // does not stop the row from loading.
    EXPECT_FALSE(full.values.contains("unknown_column"));
    EXPECT_EQ(full.agentName, "Agent Smith");
    EXPECT_EQ(full.updatedByName, std::nullopt);
    EXPECT_EQ(full.primaryE164, "+12125550107");
    EXPECT_EQ(full.rowColor, "green");
    // Highlight values become text, so 3 reads as "3", and a null entry is left out: three entries
    // give two.
    EXPECT_EQ(full.cellHighlights, (std::map<QString, QString>{{"zip", "red"}, {"age", "3"}}));
    EXPECT_TRUE(full.isSpacer);
    EXPECT_EQ(full.sortOrder, 30);
    // QTime holds milliseconds, so .123456 is cut to 123 here. Writes that guard on the stamp need
    // the exact text, which is why updatedAtText is kept beside it.
    EXPECT_EQ(full.updatedAt, QDateTime(QDate(2026, 3, 5), QTime(10, 15, 0, 123), Qt::UTC).toLocalTime());
    EXPECT_EQ(full.updatedAtText, "2026-03-05T10:15:00.123456+00:00");  // kept whole, microseconds too

    // A system column reads the row's own column; any other column reads the extra data, even under a system key.
    EXPECT_EQ(full.cell(column("age", true)), 41);
    EXPECT_EQ(full.cell(column("score", false)), "extra");
    EXPECT_EQ(full.cell(column("gift2", false)), "mug");
    // The same key asked for as a system column gives null: the row's own gift2 was not sent, and
    // the "mug" in the extra data is not used as a fallback.
    EXPECT_TRUE(full.cell(column("gift2", true)).is_null());
    EXPECT_TRUE(full.cell(column("gift3", false)).is_null());

    // An unreadable stamp leaves the field empty instead of raising RowTypeError, because the
    // column still holds the right kind, text.
    EXPECT_EQ(ZelmoRow::fromMap(rowWith({{"updated_at", "yesterday"}})).updatedAt, std::nullopt);
}

TEST(ZelmoRowRecord, DisplayNameFallsBackToTheNumberThenUnnamed) {
    // The two names are trimmed and joined with a space, skipping a blank one: "   " and
    // "Lovelace" give "Lovelace". When both are blank the E.164 number is used. The number as
    // typed does not count, so a row with just "212 555 0107" is unnamed.
    const struct {
        Json fields;
        const char* expected;
    } cases[] = {
        {{{"first_name", "  Ada  "}}, "Ada"},
        {{{"first_name", "Ada"}, {"last_name", " Lovelace "}}, "Ada Lovelace"},
        {{{"first_name", "   "}, {"last_name", "Lovelace"}}, "Lovelace"},
        {{{"first_name", " "}, {"primary_number_e164", "+12125550107"}}, "+12125550107"},
        {{{"primary_number", "212 555 0107"}}, "Unnamed row"},
        {{{"first_name", 42}}, "42"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZelmoRow::fromMap(rowWith(c.fields)).displayName(), c.expected) << c.fields.dump();
    }
}

TEST(ZelmoDayRecord, TheDateIsTheCalendarDayAsWritten) {
    // A fixed clock makes the fallback date predictable, so it can be compared exactly below.
    ManualClock clock(QDateTime(QDate(2026, 7, 1), QTime(9, 30), Qt::UTC));
    const auto dateOf = [&](Json date) {
        return ZelmoDay::fromMap({{"id", "d"}, {"month_id", "m"}, {"day_date", date}}, clock).date;
    };
    EXPECT_EQ(dateOf("2026-03-05"), QDateTime(QDate(2026, 3, 5), QTime(0, 0)));
    // The offset is ignored and the written time is kept as local time. Converting from -08:00
    // would give 07:30 UTC on March 6 and could move the row to the next day.
    EXPECT_EQ(dateOf("2026-03-05T23:30:00-08:00"), QDateTime(QDate(2026, 3, 5), QTime(23, 30)));
    // Both an absent date and text that is no date fall back to the clock's time, converted to
    // local.
    EXPECT_EQ(dateOf(nullptr), clock.now().toLocalTime());
    EXPECT_EQ(dateOf("March 5th"), clock.now().toLocalTime());

    const ZelmoDay day = ZelmoDay::fromMap(
        {{"id", "d"}, {"month_id", "m"}, {"day_date", "2026-03-05"}, {"day_label", "Thu, Mar 5"}, {"sort_order", 5}});
    EXPECT_EQ(day.label, "Thu, Mar 5");
    EXPECT_EQ(day.sortOrder, 5);
    EXPECT_EQ(day.rowCount, 0);
    // The count comes from a separate query, so it starts at 0 and is set on a copy; day itself is
    // const.
    EXPECT_EQ(day.withRowCount(3).rowCount, 3);
}

TEST(ZelmoRowChangeRecord, KeepsTheBackendsOrderAndShowsValuesAsText) {
    // The keys are deliberately not in alphabetical order, so a parser that sorted them would fail
    // the index checks below.
    const ZelmoRowChange change = ZelmoRowChange::fromMap({
        {"changes", {{"zip", {{"from", 5}, {"to", "10001"}}}, {"age", nullptr}, {"email", {{"to", "a@b.c"}}}}},
        {"changed_by", {{"full_name", "Ada"}}},
        {"created_at", "2026-03-05T10:00:00Z"},
    });
    ASSERT_EQ(change.changes.size(), 3u);
    EXPECT_EQ(change.changes[0], (ZelmoFieldChange{"zip", "5", "10001"}));
    // A null change keeps its place with both sides empty, instead of being skipped or refused.
    EXPECT_EQ(change.changes[1], (ZelmoFieldChange{"age", std::nullopt, std::nullopt}));
    EXPECT_EQ(change.changes[2], (ZelmoFieldChange{"email", std::nullopt, "a@b.c"}));
    EXPECT_EQ(change.changedByName, "Ada");
    EXPECT_EQ(change.createdAt, QDateTime(QDate(2026, 3, 5), QTime(10, 0), Qt::UTC).toLocalTime());

    // Absent, empty and the exact text "null" are shown as blank. The match is case-sensitive and
    // does not trim, so "Null" and a single space are shown as they are.
    const struct {
        std::optional<QString> value;
        const char* shown;
    } shown[] = {{std::nullopt, "(blank)"}, {"", "(blank)"}, {"null", "(blank)"}, {"0", "0"}, {" ", " "}, {"Null", "Null"}};
    for (const auto& c : shown) {
        EXPECT_EQ(ZelmoFieldChange::_display(c.value), c.shown) << c.value.value_or("<none>").toStdString();
    }
}

TEST(ZelmoRowColorsPalette, ResolvesLabelsAndThemeShades) {
    // fromRgba reads the number as alpha, red, green, blue, so the leading FF makes this colour
    // opaque.
    const QColor green = QColor::fromRgba(0xFFDCFCE7);
    // The dark theme keeps the light shade's red, green and blue and lowers the alpha to 0.18 of
    // 255, which is 45.9 and rounds to 46. An unknown key is fully transparent and is labelled
    // with the key itself.
    const struct {
        const char* key;
        QColor light;
        QColor dark;
        const char* label;
    } cases[] = {
        {"white", QColor::fromRgba(0), QColor::fromRgba(0), "None"},
        {"unknown", QColor::fromRgba(0), QColor::fromRgba(0), "unknown"},
        {"green", green, QColor(0xDC, 0xFC, 0xE7, qRound(0.18 * 255)), "Confirmed"},
        {"grey", QColor::fromRgba(0xFFF1F5F9), QColor(0xF1, 0xF5, 0xF9, qRound(0.18 * 255)), "Archived"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZelmoRowColors::forBrightness(c.key, false), c.light) << c.key;
        // QColor stores 16 bits a channel and compares them all, so an alpha set as a fraction can
        // differ from one set as 46. Comparing rgba() looks at 8 bits a channel.
        EXPECT_EQ(ZelmoRowColors::forBrightness(c.key, true).rgba(), c.dark.rgba()) << c.key;
        EXPECT_EQ(ZelmoRowColors::labelFor(c.key), c.label) << c.key;
    }
    // Cell highlights use a stronger alpha than dark rows: 0.6 of 255 is 153.
    EXPECT_EQ(ZelmoRowColors::highlight("green").rgba(), QColor(0xDC, 0xFC, 0xE7, qRound(0.6 * 255)).rgba());
    EXPECT_EQ(ZelmoRowColors::highlight("white").alpha(), 0);
    EXPECT_EQ(ZelmoRowColors::resolve("green"), green);
}

}  // namespace
}  // namespace zelmo
