/*
 * Checks how JSON rows and replies become booking records, and what happens when a value is
 * absent, unknown or of the wrong type. Absent optional values take defaults and unknown status
 * texts fall back to a fixed state, whereas a wrong JSON type or a missing required id throws
 * RowTypeError. bookingRow supplies the smallest valid booking row, which the tests extend with
 * the columns they are about. Categories, status history and confirmation replies are held to the
 * same split between default and error.
 */
#include "core/errors/row_type_error.h"
#include "features/booking/domain/booking.h"
#include "features/booking/domain/booking_category.h"
#include "features/booking/domain/booking_status_change.h"
#include "features/booking/domain/confirmation_send_result.h"

#include "base/manual_clock.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace zelmo {
namespace {

// The three ids are required, so they are always present here. Keys in extra are added at the top
// level and replace a key of the same name; extra must be a JSON object.
Json bookingRow(const char* extra = "{}") {
    Json row = Json::parse(R"({"id": "b1", "category_id": "c1", "agent_id": "a1"})");
    row.update(Json::parse(extra));
    return row;
}

// Matching is exact in spelling and case: "voicemail" without the underscore and "Voice_Mail" both
// become pending, just like a missing value. Delivery states fall back to notSent in the same way,
// so an unknown "delivered" is not taken for a success.
TEST(BookingRecords, WireTextsMatchExactlyAndFallBack) {
    const struct {
        std::optional<QString> wire;
        BookingStatus::Value stage;
    } stages[] = {
        {"voice_mail", BookingStatus::voiceMail}, {"returned", BookingStatus::returned},
        {"voicemail", BookingStatus::pending},    {"Voice_Mail", BookingStatus::pending},
        {"", BookingStatus::pending},             {std::nullopt, BookingStatus::pending},
    };
    for (const auto& c : stages) {
        EXPECT_EQ(BookingStatus::fromWire(c.wire), c.stage) << c.wire.value_or("<none>").toStdString();
    }
    const struct {
        std::optional<QString> wire;
        DeliveryStatus::Value state;
    } channels[] = {
        {"failed", DeliveryStatus::failed},       {"sending", DeliveryStatus::sending},
        {"FAILED", DeliveryStatus::notSent},      {"delivered", DeliveryStatus::notSent},
        {std::nullopt, DeliveryStatus::notSent},
    };
    for (const auto& c : channels) {
        EXPECT_EQ(DeliveryStatus::fromWire(c.wire), c.state) << c.wire.value_or("<none>").toStdString();
    }
    // Every value's wire text reads back as itself.
    for (const auto stage : BookingStatus::all()) {
        EXPECT_EQ(BookingStatus::fromWire(BookingStatus(stage).wire()), stage);
    }
    // The two stages share one colour on purpose of this check, so changing either colour alone
    // fails.
    EXPECT_EQ(BookingStatus(BookingStatus::hangup).color(), BookingStatus(BookingStatus::rejected).color());
}

TEST(BookingRecords, BareRowTakesTheDefaults) {
    // The clock matters here because a row without a schedule date takes its date from now().
    const ManualClock clock(QDateTime(QDate(2026, 3, 5), QTime(9, 15), QTimeZone::systemTimeZone()));
    const Booking booking = Booking::fromMap(bookingRow(), clock);
    EXPECT_EQ(booking.reference, "");
    EXPECT_FALSE(booking.editRequested);
    EXPECT_EQ(booking.bookingStatus, BookingStatus::pending);
    EXPECT_EQ(booking.emailStatus, DeliveryStatus::notSent);
    EXPECT_EQ(booking.smsStatus, DeliveryStatus::notSent);
    EXPECT_EQ(booking.timezone, "PST");
    EXPECT_EQ(booking.scheduleTime, "00:00");
    EXPECT_EQ(booking.categoryColor, QColor::fromRgba(0xFF0F6CBD));
    EXPECT_EQ(booking.scheduleDate, clock.now()) << "a booking without a day shows the current one";
    // One condition for four optional values: any of them being set fails the check.
    EXPECT_FALSE(booking.categoryName || booking.agentName || booking.age || booking.submittedAt);
}

TEST(BookingRecords, FullRowReadsEveryColumn) {
    const Booking booking = Booking::fromMap(bookingRow(R"({
        "reference": "BK-2026-00184", "name": "Ann Lee", "age": 42.9, "number": "5550142277",
        "number_e164": "+15550142277", "email": "ann@example.com", "schedule_date": "2026-03-05",
        "schedule_time": "14:30:00", "timezone": "EST", "booking_status": "confirmed", "email_status": "sent",
        "sms_status": "failed", "submitted_at": "2026-03-01T10:00:00+00:00", "edit_requested": true,
        "booking_categories": {"name": "Aloha", "color": "#15803d"}, "agent": {"full_name": "Rina"},
        "confirmed_by": {"full_name": "Sam"}, "contact_id": null, "lead_id": "l1"})"));
    EXPECT_EQ(booking.age, 42) << "ages are truncated";
    EXPECT_EQ(booking.categoryName, "Aloha");
    EXPECT_EQ(booking.categoryColor, QColor::fromRgba(0xFF15803D));
    EXPECT_EQ(booking.agentName, "Rina");
    EXPECT_EQ(booking.confirmedByName, "Sam");
    EXPECT_EQ(booking.bookingStatus, BookingStatus::confirmed);
    EXPECT_EQ(booking.smsStatus, DeliveryStatus::failed);
    EXPECT_TRUE(booking.editRequested);
    // QDateTime compares instants, so this holds in whatever zone the test runs.
    EXPECT_EQ(booking.submittedAt, QDateTime(QDate(2026, 3, 1), QTime(10, 0), QTimeZone::utc()).toLocalTime());
    // The label drops the seconds of "14:30:00" and the leading zeros of month and day.
    EXPECT_EQ(booking.scheduleLabel(), "3/5/2026 14:30 EST");
}

TEST(BookingRecords, ScheduleDayIsTheDayAsStored) {
    // A zone on the day is not converted: the appointment's day never moves with the viewer's zone.
    const Booking booking = Booking::fromMap(bookingRow(R"({"schedule_date": "2026-03-05T23:30:00-10:00"})"));
    // The stored value is 09:30 on 6 March in UTC, so converting it to UTC, or to a zone east of
    // it, would show the wrong day.
    EXPECT_EQ(booking.scheduleDate.date(), QDate(2026, 3, 5));
    // The label reads date, time, zone with blanks between, so section 1 is the time. "9:30" gains
    // no leading zero, and "09:30:00" keeps its own and loses the seconds.
    EXPECT_EQ(Booking::fromMap(bookingRow(R"({"schedule_time": "9:30"})")).scheduleLabel().section(u' ', 1, 1), "9:30");
    EXPECT_EQ(Booking::fromMap(bookingRow(R"({"schedule_time": "09:30:00"})")).scheduleLabel().section(u' ', 1, 1),
              "09:30");
}

// Each object row breaks one thing in an otherwise valid booking: a missing id, an id that is a
// number, or an optional column of the wrong type. The age of 1e300 is a number but does not fit
// an integer, and it is refused instead of clamped. The last row is valid JSON but not an object.
TEST(BookingRecords, WronglyTypedRowsCannotBeRead) {
    const char* rows[] = {
        R"({"id": 7, "category_id": "c1", "agent_id": "a1"})",
        R"({"category_id": "c1", "agent_id": "a1"})",
        R"({"id": "b1", "agent_id": "a1"})",
        R"({"id": "b1", "category_id": "c1"})",
        R"({"id": "b1", "category_id": "c1", "agent_id": "a1", "age": "42"})",
        R"({"id": "b1", "category_id": "c1", "agent_id": "a1", "name": 5})",
        R"({"id": "b1", "category_id": "c1", "agent_id": "a1", "edit_requested": "yes"})",
        R"({"id": "b1", "category_id": "c1", "agent_id": "a1", "contact_id": 12})",
        R"({"id": "b1", "category_id": "c1", "agent_id": "a1", "agent": "Rina"})",
        R"({"id": "b1", "category_id": "c1", "agent_id": "a1", "booking_categories": ["x"]})",
        R"({"id": "b1", "category_id": "c1", "agent_id": "a1", "age": 1e300})",
        R"(["not", "a", "row"])",
    };
    for (const char* row : rows) {
        EXPECT_THROW(Booking::fromMap(Json::parse(row)), RowTypeError) << row;
    }
}

// The hash is optional, surrounding blanks are ignored and case does not matter, but six hex
// digits are required. "0x1234" and "+12345" have six characters that a lenient number parser
// could accept, yet they give the default colour, as does the short form "#FFF".
TEST(BookingRecords, CategoryColoursReadAndWriteAsHex) {
    const struct {
        std::optional<QString> text;
        QRgb color;
    } cases[] = {
        {"#0f6cbd", 0xFF0F6CBD}, {"0F6CBD", 0xFF0F6CBD}, {" #0F6CBD ", 0xFF0F6CBD}, {"#B45309", 0xFFB45309},
        {"#FFF", 0xFF0F6CBD},    {"#GGHHII", 0xFF0F6CBD}, {"0x1234", 0xFF0F6CBD},  {"+12345", 0xFF0F6CBD},
        {std::nullopt, 0xFF0F6CBD},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BookingCategory::parseColor(c.text).rgba(), c.color) << c.text.value_or("<none>").toStdString();
    }
    EXPECT_EQ(BookingCategory::toHex(QColor::fromRgba(0xFF0F6CBD)), "#0F6CBD");
    // The alpha of 0x80 is left out of the text, so a half-transparent colour is written like the
    // opaque one.
    EXPECT_EQ(BookingCategory::toHex(QColor::fromRgba(0x800F6CBD)), "#0F6CBD");
    // Small components keep their leading zeros; without padding, the text would be too short to
    // read back.
    EXPECT_EQ(BookingCategory::toHex(QColor::fromRgba(0xFF000A0B)), "#000A0B");

    const BookingCategory bare = BookingCategory::fromMap(Json::parse(R"({"id": "c1"})"));
    // Only the id is required: the name is then empty, the category active and its sort order 0.
    EXPECT_EQ(bare, (BookingCategory{"c1", "", QColor::fromRgba(0xFF0F6CBD), true, 0}));
    const BookingCategory full = BookingCategory::fromMap(
        Json::parse(R"({"id": "c2", "name": "Resorts", "color": "#6D28D9", "is_active": false, "sort_order": 3.7})"));
    EXPECT_EQ(full, (BookingCategory{"c2", "Resorts", QColor::fromRgba(0xFF6D28D9), false, 3}));
    // Unlike a booking's age, a sort order too large for an int is clamped to the largest one,
    // while 3.7 above is truncated to 3.
    EXPECT_EQ(BookingCategory::fromMap(Json::parse(R"({"id": "c3", "sort_order": 1e12})")).sortOrder, 2147483647);
    EXPECT_THROW(BookingCategory::fromMap(Json::parse(R"({"id": "c1", "is_active": "true"})")), RowTypeError);
    EXPECT_THROW(BookingCategory::fromMap(Json::parse(R"({"name": "x"})")), RowTypeError);
}

TEST(BookingRecords, HistoryAndConfirmationRepliesReadTheirDefaults) {
    const auto first = BookingStatusChange::fromMap(Json::parse(
        R"({"from_status": null, "to_status": "archived", "note": null, "created_at": "2026-03-05", "changed_by": null})"));
    // A null from_status stays empty, which sets a first entry apart from a change out of pending.
    // The unknown "archived" in to_status does fall back to pending.
    EXPECT_FALSE(first.fromStatus);
    EXPECT_EQ(first.toStatus, BookingStatus::pending);
    // A date without a time reads as local midnight.
    EXPECT_EQ(first.createdAt, QDateTime(QDate(2026, 3, 5), QTime(0, 0)));
    const auto move = BookingStatusChange::fromMap(Json::parse(
        R"({"from_status": "pending", "to_status": "returned", "note": "Fix the number", "changed_by": {"full_name": "Sam"}})"));
    EXPECT_EQ(move.fromStatus, BookingStatus::pending);
    EXPECT_EQ(move.changedByName, "Sam");
    EXPECT_THROW(BookingStatusChange::fromMap(Json::parse(R"({"to_status": 3})")), RowTypeError);

    // A channel missing from the reply counts as notSent, and a null detail as none. The reference
    // in the second reply does not affect the compared result.
    const struct {
        const char* reply;
        ConfirmationSendResult result;
    } replies[] = {
        {R"({"email": {"status": "sent", "detail": null}})", {DeliveryStatus::sent, DeliveryStatus::notSent, {}, {}}},
        {R"({"email": {"status": "sent"}, "sms": {"status": "failed", "detail": "422 invalid number"}, "reference": "BK-1"})",
         {DeliveryStatus::sent, DeliveryStatus::failed, {}, QStringLiteral("422 invalid number")}},
        {R"({})", {}},
    };
    for (const auto& c : replies) {
        EXPECT_EQ(ConfirmationSendResult::fromMap(Json::parse(c.reply)), c.result) << c.reply;
    }
    // An ill-typed reference is refused all the same, as are a channel given as plain text, a
    // numeric status and a reply that is not an object.
    for (const char* wrong : {R"({"email": "sent"})", R"({"sms": {"status": 1}})", R"({"reference": 5})", R"("ok")"}) {
        EXPECT_THROW(ConfirmationSendResult::fromMap(Json::parse(wrong)), RowTypeError) << wrong;
    }
}

}  // namespace
}  // namespace zelmo
