/*
 * Checks how backend rows become typed values. A reader wraps one JSON object and a source name;
 * its accessors give the value, none for an absent or null column, or a type error carrying the
 * column's path. Tables cover the failures, the good reads, the cutting of numbers and the
 * timestamp forms. A final run feeds random JSON through a profile and a set of accessors to show
 * that the type error is the only one that comes out.
 */
#include "core/data/backend_timestamp.h"
#include "core/data/row_reader.h"
#include "core/errors/app_failure.h"
#include "core/errors/row_type_error.h"
#include "features/auth/domain/app_role.h"
#include "features/auth/domain/profile.h"

#include <gtest/gtest.h>

#include <QRandomGenerator>
#include <QTimeZone>

#include <functional>

namespace zelmo {
namespace {

using Read = std::function<void(const RowReader&)>;

// Each read calls the one accessor that must fail on its row; most need no result, so the lambdas
// drop it.
struct BadRow {
    const char* name;
    Json row;
    Read read;
    const char* column;  // as the failure names it
};

// Every wrongly typed column fails with a type error that names it, which users see as the generic text.
TEST(RowReader, AWronglyTypedColumnFailsNamingIt) {
    // The path starts with the reader's source name, adds a dot for each embed and a zero-based
    // index for each list item. With bookings holding an empty object and then 4, item 0 is fine
    // and the failure names calls.bookings[1]. The integer read goes by the JSON kind, not the
    // value, so 2.0 fails although it is whole. In nested braces, pairs that start with a text
    // make an object and other lists make an array.
    const std::vector<BadRow> cases{
        {"text as number", {{"name", 5}}, [](const RowReader& r) { r.text("name"); }, "calls.name"},
        {"text as list", {{"name", {"a"}}}, [](const RowReader& r) { r.text("name"); }, "calls.name"},
        {"required text missing", Json::object(), [](const RowReader& r) { r.requiredText("id"); }, "calls.id"},
        {"required text null", {{"id", nullptr}}, [](const RowReader& r) { r.requiredText("id"); }, "calls.id"},
        {"integer as decimal", {{"n", 1.5}}, [](const RowReader& r) { r.integer("n"); }, "calls.n"},
        {"integer as whole decimal", {{"n", 2.0}}, [](const RowReader& r) { r.integer("n"); }, "calls.n"},
        {"integer as text", {{"n", "2"}}, [](const RowReader& r) { r.integer("n"); }, "calls.n"},
        {"integer past 64 bits", {{"n", 18446744073709551615ULL}}, [](const RowReader& r) { r.integer("n"); }, "calls.n"},
        {"required integer missing", Json::object(), [](const RowReader& r) { r.requiredInteger("n"); }, "calls.n"},
        {"decimal as text", {{"hours", "1.5"}}, [](const RowReader& r) { r.decimal("hours"); }, "calls.hours"},
        {"boolean as text", {{"on", "true"}}, [](const RowReader& r) { r.boolean("on"); }, "calls.on"},
        {"boolean as number", {{"on", 1}}, [](const RowReader& r) { r.boolean("on"); }, "calls.on"},
        {"required timestamp unreadable", {{"at", "yesterday"}}, [](const RowReader& r) { r.requiredTimestamp("at"); },
         "calls.at"},
        {"money with a third decimal", {{"cost", 1.005}}, [](const RowReader& r) { r.money("cost", "USD"); }, "calls.cost"},
        {"money as words", {{"cost", "ten"}}, [](const RowReader& r) { r.money("cost", "USD"); }, "calls.cost"},
        {"money as boolean", {{"cost", true}}, [](const RowReader& r) { r.money("cost", "USD"); }, "calls.cost"},
        {"enum wire as number", {{"role", 1}}, [](const RowReader& r) { r.wire<AppRole>("role"); }, "calls.role"},
        {"embed as list", {{"agent", Json::array()}}, [](const RowReader& r) { r.object("agent"); }, "calls.agent"},
        {"embed as text", {{"agent", "x"}}, [](const RowReader& r) { r.object("agent"); }, "calls.agent"},
        {"column of an embed", {{"agent", {{"full_name", 3}}}},
         [](const RowReader& r) { r.object("agent")->text("full_name"); }, "calls.agent.full_name"},
        {"embedded text as number", {{"agent", {{"full_name", 3}}}},
         [](const RowReader& r) { r.embeddedText("agent", "full_name"); }, "calls.agent.full_name"},
        {"to-many embed as object", {{"bookings", Json::object()}}, [](const RowReader& r) { r.objects("bookings"); },
         "calls.bookings"},
        {"to-many embed item", {{"bookings", {Json::object(), 4}}}, [](const RowReader& r) { r.objects("bookings"); },
         "calls.bookings[1]"},
        {"item column of a to-many embed", {{"bookings", {{{"reference", 9}}}}},
         [](const RowReader& r) { r.objects("bookings")[0].text("reference"); }, "calls.bookings[0].reference"},
        {"text list with a number", {{"tags", {"a", 2}}}, [](const RowReader& r) { r.texts("tags"); }, "calls.tags"},
        {"text list with a null", {{"tags", {"a", nullptr}}}, [](const RowReader& r) { r.texts("tags"); }, "calls.tags"},
    };
    for (const BadRow& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            c.read(RowReader(c.row, QStringLiteral("calls")));
            // Reached only when the read returned normally, which would otherwise let the case
            // pass unnoticed.
            ADD_FAILURE() << "expected a type error";
        } catch (const RowTypeError& error) {
            // The quotes around the path make the match exact: an error naming
            // calls.agent.full_name does not satisfy a case that expects calls.agent.
            EXPECT_NE(std::string(error.what()).find(std::string("\"") + c.column + "\""), std::string::npos)
                << error.what();
            // The column path is for logs and tests; the message made for users does not carry it.
            EXPECT_EQ(AppFailure::from(error).message(), "Something went wrong. Please try again.");
        }
    }
    // A reader needs an object, and a row list needs an array made of objects alone: one text
    // among them fails the whole list.
    EXPECT_THROW(RowReader(Json::array(), QStringLiteral("calls")), RowTypeError);
    EXPECT_THROW(RowReader::rows(Json{{"id", 1}}, QStringLiteral("calls")), RowTypeError);
    EXPECT_THROW(RowReader::rows(Json::array({Json::object(), "x"}), QStringLiteral("calls")), RowTypeError);
}

TEST(RowReader, ReadsEveryKindOfColumn) {
    const Json row = Json::parse(R"({
        "id": "c-1", "duration": 125, "big": 9223372036854775807, "hours": 7.25, "whole_hours": 8,
        "is_recorded": true, "started_at": "2026-03-05T14:05:09.123456+00:00", "cost": "1234.50",
        "fee": 0.1, "role": "admin", "other_role": "owner", "tags": ["vip", ""],
        "agent": {"full_name": "Ana"}, "contact": null, "bookings": [{"reference": "R1"}, {"reference": "R2"}],
        "output": [1, "two"], "nothing": null
    })");
    const RowReader r(row, QStringLiteral("calls"));
    EXPECT_EQ(r.requiredText("id"), "c-1");
    EXPECT_EQ(r.integer("duration"), 125);
    EXPECT_EQ(r.integer("big"), 9223372036854775807LL);
    EXPECT_EQ(r.decimal("hours"), 7.25);
    // A whole JSON number is accepted as a decimal, though the reverse, 2.0 as an integer, is
    // refused above.
    EXPECT_EQ(r.decimal("whole_hours"), 8.0);
    EXPECT_EQ(r.boolean("is_recorded"), true);
    // QTime keeps milliseconds, so the .123456 in the row is cut to 123.
    EXPECT_EQ(r.requiredTimestamp("started_at").toUTC(), QDateTime(QDate(2026, 3, 5), QTime(14, 5, 9, 123), QTimeZone::utc()));
    EXPECT_EQ(r.money("cost", "USD")->minorUnits(), 123450);
    // Money takes a JSON number as well as text: 0.1 dollars are 10 cents.
    EXPECT_EQ(r.money("fee", "USD")->minorUnits(), 10);
    EXPECT_EQ(r.wire<AppRole>("role"), AppRole::admin);
    // A text that matches no role gives none, so a role added on the backend does not break the
    // read; a value that is not text throws instead.
    EXPECT_EQ(r.wire<AppRole>("other_role"), std::nullopt);
    EXPECT_EQ(r.texts("tags"), QStringList({"vip", ""}));
    EXPECT_EQ(r.object("agent")->text("full_name"), "Ana");
    EXPECT_FALSE(r.object("contact").has_value());
    EXPECT_EQ(r.embeddedText("agent", "full_name"), "Ana");
    EXPECT_FALSE(r.embeddedText("contact", "full_name").has_value());
    ASSERT_EQ(r.objects("bookings").size(), 2u);
    EXPECT_EQ(r.objects("bookings")[1].text("reference"), "R2");
    // The raw list does not check its items, so a number and a text may stand side by side. It
    // comes back as a pointer, null when the column is absent.
    EXPECT_EQ(r.list("output")->size(), 2u);
    // Absent and null columns read as none alike.
    for (const char* key : {"nothing", "missing"}) {
        EXPECT_FALSE(r.has(key));
        EXPECT_EQ(r.text(key), std::nullopt);
        EXPECT_EQ(r.integer(key), std::nullopt);
        EXPECT_EQ(r.boolean(key), std::nullopt);
        EXPECT_EQ(r.timestamp(key), std::nullopt);
        EXPECT_EQ(r.money(key, "USD"), std::nullopt);
        // List reads give an empty list here rather than none, so callers can loop without a
        // check.
        EXPECT_TRUE(r.objects(key).empty());
        EXPECT_TRUE(r.texts(key).isEmpty());
        EXPECT_EQ(r.list(key), nullptr);
    }
}

// Counts, durations and sizes arrive as any JSON number; each is cut towards zero into the field's
// type, and one that does not fit is refused rather than bent to a wrong value.
TEST(RowReader, TruncatesAnyNumberIntoTheFieldsTypeOrRefusesIt) {
    struct Case {
        Json value;
        std::optional<int> asInt;  // none: refused
        std::optional<qint64> asWide;
    };
    // The cut comes before the range check: 2147483647.9 becomes the largest int and fits, while
    // 2147483648 is one too many for an int but fine in 64 bits. Likewise -2147483648.7 is cut to
    // the smallest int, and 9.3e18 is past even the wide limit of about 9.22e18. The smallest int
    // is written as a subtraction because 2147483648 is itself no int literal.
    const std::vector<Case> cases{
        {30.9, 30, 30},
        {-2.5, -2, -2},
        {0.4, 0, 0},
        {2147483647.9, 2147483647, 2147483647},
        {2147483648, std::nullopt, 2147483648LL},
        {-2147483648.7, -2147483647 - 1, -2147483648LL},
        {-2147483649.0, std::nullopt, -2147483649LL},
        {9.0e18, std::nullopt, 9000000000000000000LL},
        {9.3e18, std::nullopt, std::nullopt},
        {-9.3e18, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.dump());
        const Json row{{"n", c.value}};
        const RowReader r(row, QStringLiteral("calls"));
        if (c.asInt) {
            EXPECT_EQ(r.truncated<int>("n"), c.asInt);
        } else {
            EXPECT_THROW(r.truncated<int>("n"), RowTypeError);
        }
        if (c.asWide) {
            // Without a type argument the read uses the wide type, so 9.0e18 must come through
            // whole.
            EXPECT_EQ(r.truncated("n"), c.asWide);
        } else {
            EXPECT_THROW(r.truncated("n"), RowTypeError);
        }
    }
    const Json row{{"text", "12"}, {"nothing", nullptr}};
    const RowReader r(row, QStringLiteral("calls"));
    // Digits in a text are still not a number, so this throws, while null and absent columns give
    // none.
    EXPECT_THROW(r.truncated("text"), RowTypeError);
    EXPECT_EQ(r.truncated<int>("nothing"), std::nullopt);
    EXPECT_EQ(r.truncated("missing"), std::nullopt);
}

struct TimestampCase {
    const char* text;
    std::optional<QDateTime> utc;  // none: unreadable; for texts without a zone, the local reading
    bool local = false;
};

QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone::utc());
}

// Builds the time in the machine's own zone and then converts it, so the cases without a zone hold
// wherever the tests run.
QDateTime local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime).toUTC();
}

TEST(BackendTimestamp, ReadsTheIsoFormsAndNothingElse) {
    // An offset is taken off to reach UTC: 14:05:09 at +02 is 12:05:09, and 14:05:09,5 at -0130 is
    // 15:35:09 and 500 ms. Digits past the millisecond are cut, so .999999 stays at 999 ms and
    // does not roll into the next second. The refused rows show that the whole text must match,
    // that the date and time must exist and that only ASCII digits count.
    const std::vector<TimestampCase> cases{
        {"2026-03-05T14:05:09.123456+00:00", utc(2026, 3, 5, 14, 5, 9, 123)},
        {"2026-03-05T14:05:09.999999Z", utc(2026, 3, 5, 14, 5, 9, 999)},
        {"2026-03-05 14:05:09+02", utc(2026, 3, 5, 12, 5, 9)},
        {"2026-03-05T14:05:09,5-0130", utc(2026, 3, 5, 15, 35, 9, 500)},
        {"20260305T140509z", utc(2026, 3, 5, 14, 5, 9)},
        {"2026-03-05T14Z", utc(2026, 3, 5, 14)},
        {"2026-03-05T14:05", local(2026, 3, 5, 14, 5)},
        {"2026-03-05", local(2026, 3, 5)},
        {"20260305", local(2026, 3, 5)},
        {"2024-02-29T00:00:00Z", utc(2024, 2, 29)},
        {"", std::nullopt},
        {"yesterday", std::nullopt},
        {"2026-3-5", std::nullopt},
        {"2026-02-30", std::nullopt},
        {"2026-03-05T25:00", std::nullopt},
        {"2026-03-05T14:60", std::nullopt},
        {"2026-03-05T14:05:09+24:00", std::nullopt},
        {"2026-03-05T14:05:09.", std::nullopt},
        {"2026-03-05T", std::nullopt},
        {"2026-03-05x", std::nullopt},
        {" 2026-03-05", std::nullopt},
        {"2026-03-05T14:05:09Z trailing", std::nullopt},
        {"２０２６-03-05", std::nullopt},
    };
    for (const TimestampCase& c : cases) {
        SCOPED_TRACE(c.text);
        const auto parsed = BackendTimestamp::parse(QString::fromUtf8(c.text));
        ASSERT_EQ(parsed.has_value(), c.utc.has_value());
        if (parsed) {
            // The result is in local time whatever zone the text named, so the comparison goes
            // through UTC.
            EXPECT_EQ(parsed->timeSpec(), Qt::LocalTime);
            EXPECT_EQ(parsed->toUTC(), *c.utc);
        }
    }
    // Other JSON values by their text: only a basic-form date survives.
    EXPECT_EQ(BackendTimestamp::fromJson(Json(20260305))->toUTC(), local(2026, 3, 5));
    EXPECT_EQ(BackendTimestamp::fromJson(Json(1.5)), std::nullopt);
    // A date inside an object does not count; the value itself has to read as one.
    EXPECT_EQ(BackendTimestamp::fromJson(Json{{"at", "2026-03-05"}}), std::nullopt);
    EXPECT_EQ(BackendTimestamp::fromJson(Json(nullptr)), std::nullopt);
}

// Random JSON of a few levels, with keys that the readers below look for.
Json randomJson(QRandomGenerator& random, int depth) {
    // Drawing from the names that the readers ask for makes hits likely. The 13 entries must match
    // the bound used in both draws below, or some are never drawn or the index runs past the end.
    static const char* const keys[] = {"id", "full_name", "email", "role", "presence", "is_active", "last_seen_at",
                                       "phone_numbers", "phone_number", "agent_type", "n", "tags", "x"};
    // Cases 0 to 6 are plain values and 7 to 9 are containers. At depth 0 only the plain ones can
    // be drawn, and each container passes on depth - 1, so the recursion ends: a start at 3 nests
    // at most three containers.
    switch (random.bounded(depth > 0 ? 10 : 7)) {
    case 0: return nullptr;
    case 1: return random.bounded(2) == 0;
    case 2: return static_cast<qint64>(random.generate64());
    // Unsigned, so about half of these values are past the signed 64-bit range, which the case
    // above cannot produce.
    case 3: return random.generate64();
    // The exponent runs from -5 to 19, as the upper bound is left out, so sizes range from tiny
    // fractions to about 5e18.
    case 4: return (random.generateDouble() - 0.5) * std::pow(10.0, random.bounded(-5, 20));
    case 5: return std::string(keys[random.bounded(13)]);
    case 6: {
        QString text;
        for (int i = random.bounded(12); i > 0; --i) {
            text += QChar(static_cast<char16_t>(random.bounded(0x20, 0x7f)));
        }
        return text.toStdString();
    }
    case 7:
    case 8: {
        Json object = Json::object();
        for (int i = random.bounded(6); i > 0; --i) {
            // A key drawn twice overwrites its first value, so the object may hold fewer entries
            // than were drawn.
            object[keys[random.bounded(13)]] = randomJson(random, depth - 1);
        }
        return object;
    }
    default: {
        Json list = Json::array();
        for (int i = random.bounded(4); i > 0; --i) {
            list.push_back(randomJson(random, depth - 1));
        }
        return list;
    }
    }
}

// Whatever arrives, a read either succeeds or fails with the type error; nothing else escapes.
TEST(RowReader, RandomJsonReadsOrFailsCleanly) {
    // The fixed seed gives the same rows on each run, so a failure can be repeated.
    QRandomGenerator random(20261214);
    int failures = 0;
    for (int i = 0; i < 20000; ++i) {
        const Json row = randomJson(random, 3);
        try {
            // The first read that throws ends the work on this row, so the accessors below see
            // only rows that the profile accepted. Rows that are not objects are part of the input
            // too.
            Profile::fromMap(row);
            const RowReader r(row, QStringLiteral("fuzz"));
            r.text("x");
            r.integer("n");
            r.decimal("n");
            r.boolean("is_active");
            r.timestamp("last_seen_at");
            r.money("n", QStringLiteral("USD"));
            r.wire<AppRole>("role");
            r.texts("tags");
            for (const RowReader& item : r.objects("phone_numbers")) {
                item.requiredText("phone_number");
            }
        } catch (const RowTypeError& error) {
            ++failures;
            ASSERT_NE(std::string(error.what()).find("Column \""), std::string::npos) << error.what();
        } catch (const std::exception& error) {
            // Catches what the handler above did not, such as an error of the JSON library itself,
            // and prints the row that caused it.
            FAIL() << "unexpected " << error.what() << " for " << row.dump();
        }
    }
    // Without one refused row the run would have shown nothing about the failure path.
    EXPECT_GT(failures, 0);
}

}  // namespace
}  // namespace zelmo
