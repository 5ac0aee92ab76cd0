/*
 * Checks how JSON rows from the backend become the SMS records: threads, messages, templates and
 * the reply to a send. Each record is read through its fromMap, and the tests pin down three kinds
 * of input: columns that are absent or null and take a default, full rows whose values are
 * converted, and values of the wrong type, which throw RowTypeError. The rules that depend on
 * those values, such as opt-out and failed status, are checked along with them. No backend or
 * event loop is involved.
 */
#include "features/sms/domain/send_result.h"
#include "features/sms/domain/sms_message.h"
#include "features/sms/domain/sms_status.h"
#include "features/sms/domain/sms_template.h"
#include "features/sms/domain/sms_thread.h"

#include "core/errors/row_type_error.h"

#include "base/manual_clock.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace zelmo {
namespace {

// A key in extra replaces the same key in base as a whole, and other keys are added.
Json withColumns(const char* base, const char* extra) {
    Json row = Json::parse(base);
    row.update(Json::parse(extra));
    return row;
}

// These three columns are the ones a thread cannot be read without. The last test leaves out each
// in turn and expects a throw, so the other tests start from this row.
Json threadRow(const char* extra = "{}") {
    return withColumns(R"({"id": "t1", "our_number": "+15550100001", "contact_number": "+15550142277"})", extra);
}

QDateTime utc(int day, int hour, int minute = 0) {
    return QDateTime(QDate(2026, 3, day), QTime(hour, minute), QTimeZone::utc());
}

TEST(SmsRecords, StatusesReadByExactWireAndFallBackToQueued) {
    // The text must match a wire name exactly, case included: "Delivered" is not recognised.
    // Anything unknown, empty or absent becomes queued instead of an error, so a row with a new
    // status can still be shown.
    const struct {
        std::optional<QString> wire;
        SmsStatus::Value status;
    } cases[] = {
        {"delivery_failed", SmsStatus::deliveryFailed}, {"scheduled", SmsStatus::scheduled},
        {"rejected", SmsStatus::rejected},              {"failed", SmsStatus::queued},
        {"Delivered", SmsStatus::queued},               {"", SmsStatus::queued},
        {std::nullopt, SmsStatus::queued},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SmsStatus::fromWire(c.wire), c.status) << c.wire.value_or("<none>").toStdString();
    }
    EXPECT_EQ(SmsStatus(SmsStatus::deliveryFailed).label(), "Not delivered");
    // Going through all() covers a status added later as well: its wire text must read back to
    // itself, and it must not count as failed unless it is added to the condition here.
    for (const auto status : SmsStatus::all()) {
        EXPECT_EQ(SmsStatus::fromWire(SmsStatus(status).wire()), status);
        const bool failed = status == SmsStatus::deliveryFailed || status == SmsStatus::rejected;
        EXPECT_EQ(SmsStatus(status).isFailed(), failed) << SmsStatus(status).wire().toStdString();
    }
}

TEST(SmsRecords, ThreadOptsOutOnStopOrDoNotCall) {
    // Either flag alone is enough to opt out. A flag that is null or absent counts as false, and
    // so does a contact that is null or absent.
    const struct {
        const char* contact;
        bool optedOut;
    } cases[] = {
        {R"({"contact": {"full_name": "Ann", "sms_opted_out": true, "is_dnc": false}})", true},
        {R"({"contact": {"full_name": "Ann", "sms_opted_out": false, "is_dnc": true}})", true},
        {R"({"contact": {"full_name": "Ann", "sms_opted_out": null, "is_dnc": true}})", true},
        {R"({"contact": {"full_name": "Ann", "sms_opted_out": false, "is_dnc": false}})", false},
        {R"({"contact": {"full_name": "Ann"}})", false},
        {R"({"contact": null})", false},
        {"{}", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SmsThread::fromMap(threadRow(c.contact)).optedOut, c.optedOut) << c.contact;
    }

    const SmsThread bare = SmsThread::fromMap(threadRow());
    EXPECT_FALSE(bare.contactName || bare.lastMessageAt || bare.lastMessagePreview);
    EXPECT_EQ(bare.unreadCount, 0);

    // The row also has a whole number written as 3.0, which is read as the integer 3, and a null
    // assigned user, which does no harm.
    const SmsThread full = SmsThread::fromMap(threadRow(R"({"contact_id": "c1", "assigned_user_id": null,
        "last_message_at": "2026-03-05T14:30:00Z", "last_message_preview": "See you then", "unread_count": 3.0,
        "contact": {"full_name": "Ann Lee", "sms_opted_out": false, "is_dnc": false}})"));
    EXPECT_EQ(full.contactName, "Ann Lee");
    EXPECT_EQ(full.lastMessageAt, utc(5, 14, 30).toLocalTime());
    EXPECT_EQ(full.lastMessagePreview, "See you then");
    EXPECT_EQ(full.unreadCount, 3);
}

TEST(SmsRecords, MessageWithoutColumnsIsAnOutboundQueuedSingleSegmentOfNow) {
    // This clock moves only when told to, so the time a message takes from it can be compared
    // exactly.
    const ManualClock clock(utc(5, 9, 15));
    const SmsMessage bare = SmsMessage::fromMap(Json::parse(R"({"id": "m1"})"), clock);
    EXPECT_EQ(bare.direction, "outbound");
    EXPECT_FALSE(bare.isInbound());
    EXPECT_EQ(bare.status, SmsStatus::queued);
    EXPECT_EQ(bare.createdAt, clock.now());
    EXPECT_EQ(bare.segments, 1);
    EXPECT_TRUE(bare.fromNumber.isEmpty() && bare.toNumber.isEmpty() && bare.body.isEmpty() && bare.mediaUrls.isEmpty());
    EXPECT_FALSE(bare.errorMessage || bare.cost || bare.scheduledFor || bare.sentAt || bare.deliveredAt || bare.agentName);
    // An unreadable time is no reason to drop the message: it shows as arriving now.
    EXPECT_EQ(SmsMessage::fromMap(Json::parse(R"({"id": "m1", "created_at": "soon"})"), clock).createdAt, clock.now());
}

TEST(SmsRecords, MessageReadsEveryColumn) {
    const SmsMessage message = SmsMessage::fromMap(Json::parse(R"({"id": "m2", "thread_id": "t1",
        "direction": "inbound", "from_number": "+15550142277", "to_number": "+15550100001", "body": "STOP",
        "status": "delivery_failed", "created_at": "2026-03-05T14:30:00+08:00", "media_urls": ["https://x/1.jpg"],
        "error_message": "Carrier rejected", "segments": 3.9, "cost": 0.0075, "scheduled_for": "2026-03-05T07:00:00Z",
        "sent_at": "2026-03-05T07:00:05Z", "delivered_at": null, "agent": {"full_name": "Rina"}})"));
    EXPECT_TRUE(message.isInbound());
    EXPECT_EQ(message.status, SmsStatus::deliveryFailed);
    // 14:30 at eight hours ahead of UTC is 06:30 UTC. QDateTime compares moments, so the check
    // holds whichever zone the value is kept in.
    EXPECT_EQ(message.createdAt, utc(5, 6, 30).toLocalTime());
    EXPECT_EQ(message.mediaUrls, QStringList{"https://x/1.jpg"});
    EXPECT_EQ(message.errorMessage, "Carrier rejected");
    // The fraction is cut off, not rounded: 3.9 segments are read as 3.
    EXPECT_EQ(message.segments, 3);
    EXPECT_EQ(message.cost, 0.0075) << "fractions of a cent are kept";
    EXPECT_EQ(message.scheduledFor, utc(5, 7));
    EXPECT_EQ(message.sentAt, utc(5, 7, 0).addSecs(5));
    EXPECT_FALSE(message.deliveredAt);
    EXPECT_EQ(message.agentName, "Rina");
    // JSON does not tell a whole amount from a fraction by type, so a cost written as 2 must be
    // accepted as well as 0.0075.
    EXPECT_EQ(SmsMessage::fromMap(Json::parse(R"({"id": "m3", "cost": 2})")).cost, 2.0);
}

TEST(SmsRecords, TemplatesDefaultToActiveCustomAndLabelTheirType) {
    const SmsTemplate bare = SmsTemplate::fromMap(Json::parse(R"({"id": "s1"})"));
    // Comparing the whole record catches a wrong default in any field, not only in those a test
    // would think of naming.
    EXPECT_EQ(bare, (SmsTemplate{"s1", "", "custom", "", true, std::nullopt, std::nullopt}));
    EXPECT_EQ(SmsTemplate::labelForCategory(bare.category), "Custom");
    EXPECT_EQ(SmsTemplate::labelForCategory("follow_up"), "Follow-up");
    // A category without a label of its own is shown by its wire text, so an unknown one does not
    // appear blank.
    EXPECT_EQ(SmsTemplate::labelForCategory("birthday"), "birthday");
    ASSERT_EQ(SmsTemplate::categories().size(), 6u);
    EXPECT_EQ(SmsTemplate::categories().front().wire, "appointment_reminder");

    // The category's name arrives as a nested object from the joined table, beside the plain
    // booking_category_id column.
    const SmsTemplate linked = SmsTemplate::fromMap(Json::parse(R"({"id": "s2", "name": "Aloha confirmation",
        "category": "booking_confirmation", "body": "Hi {{first_name}}", "variables": ["first_name"],
        "is_active": false, "booking_category_id": "c1", "booking_categories": {"name": "ALOHA"}})"));
    EXPECT_EQ(linked, (SmsTemplate{"s2", "Aloha confirmation", "booking_confirmation", "Hi {{first_name}}", false,
                                   QStringLiteral("c1"), QStringLiteral("ALOHA")}));
}

TEST(SmsRecords, OnlyPromotionalTextsWithoutStopNeedOptOutLanguage) {
    // The word "stop" in any case satisfies the rule, but "unsubscribe" does not, and an empty
    // body still needs the notice. The category is compared exactly, so "Promotional" is not
    // treated as promotional.
    const struct {
        const char* category;
        const char* body;
        bool needed;
    } cases[] = {
        {"promotional", "Big sale today! Reply stop to opt out.", false},
        {"promotional", "Big sale today! Reply STOP to opt out.", false},
        {"promotional", "Big sale today! Click the link to unsubscribe.", true},
        {"promotional", "", true},
        {"custom", "Big sale today!", false},
        {"Promotional", "Big sale today!", false},
    };
    for (const auto& c : cases) {
        SmsTemplate sms;
        sms.category = c.category;
        sms.body = c.body;
        EXPECT_EQ(sms.needsOptOutLanguage(), c.needed) << c.category << ": " << c.body;
    }
}

TEST(SmsRecords, SendReplyCountsBlockedReasonsInOrderOfFirstAppearance) {
    // Three of the five items are blocked. "Opted out" comes first and again later, so it counts
    // 2; the item without a reason is counted under "blocked". The failed item has a reason too,
    // but it is left out because only blocked ones are gathered.
    const SendResult result = SendResult::fromMap(Json::parse(R"({
        "results": [{"status": "blocked", "reason": "Opted out"}, {"status": "blocked"}, {"status": "sent"},
                    {"status": "blocked", "reason": "Opted out"}, {"status": "failed", "reason": "Carrier"}],
        "sent": 1, "blocked": 3, "failed": 1, "total": 5, "warning": "Sent outside business hours"})"));
    EXPECT_EQ(result.sent, 1);
    EXPECT_EQ(result.blocked, 3);
    // The reply has no "scheduled" key, and an absent count is zero.
    EXPECT_EQ(result.scheduled, 0);
    EXPECT_EQ(result.warning, "Sent outside business hours");
    EXPECT_EQ(result.blockedReasons,
              (std::vector<SendResult::BlockedReason>{{"Opted out", 2}, {"blocked", 1}}));
    EXPECT_EQ(result.firstBlockedReason(), "Opted out");

    // The counts are the function's own, never recomputed from the items.
    EXPECT_EQ(SendResult::fromMap(Json::parse(R"({"scheduled": 1, "results": [{"status": "blocked"}]})")).blocked, 0);
    // A reply that is not an object at all gives an empty result here, while an object with a
    // wrongly typed field throws, as the last test shows. The message may have gone out even if
    // the reply says nothing useful.
    for (const char* empty : {"{}", "null", "[]", R"("ok")"}) {
        EXPECT_EQ(SendResult::fromMap(Json::parse(empty)), SendResult{}) << empty;
        EXPECT_FALSE(SendResult::fromMap(Json::parse(empty)).firstBlockedReason());
    }
}

TEST(SmsRecords, WronglyTypedRowsCannotBeRead) {
    // The reader is an auto parameter so that both a plain function and a lambda fit. Parsing
    // happens inside the check, but a typing slip in a row would raise another exception type and
    // still fail the test.
    const auto throws = [](const char* what, auto read, std::initializer_list<const char*> rows) {
        for (const char* row : rows) {
            EXPECT_THROW(read(Json::parse(row)), RowTypeError) << what << ": " << row;
        }
    };
    // The first three rows each lack one required column. Each of the others has all three and a
    // single value of the wrong type, so the throw can only come from that value.
    throws("thread", SmsThread::fromMap,
           {R"({"our_number": "+1", "contact_number": "+2"})", R"({"id": "t1", "contact_number": "+2"})",
            R"({"id": "t1", "our_number": "+1"})", R"({"id": 1, "our_number": "+1", "contact_number": "+2"})",
            R"({"id": "t1", "our_number": "+1", "contact_number": "+2", "unread_count": "3"})",
            R"({"id": "t1", "our_number": "+1", "contact_number": "+2", "contact_id": 5})",
            R"({"id": "t1", "our_number": "+1", "contact_number": "+2", "contact": {"is_dnc": "yes"}})",
            R"({"id": "t1", "our_number": "+1", "contact_number": "+2", "contact": ["Ann"]})"});
    // fromMap can also take a clock, so its bare name could not be called with the row alone; the
    // lambda settles that. A time that cannot be parsed is not among these rows, because it falls
    // back to the clock instead of throwing.
    throws("message", [](const Json& row) { return SmsMessage::fromMap(row); },
           {R"({"body": "hi"})", R"({"id": "m1", "media_urls": "https://x/1.jpg"})",
            R"({"id": "m1", "media_urls": [null]})", R"({"id": "m1", "cost": "0.0075"})",
            R"({"id": "m1", "segments": "2"})", R"({"id": "m1", "status": 3})", R"({"id": "m1", "thread_id": 7})",
            R"({"id": "m1", "agent": "Rina"})", R"(["m1"])"});
    throws("template", SmsTemplate::fromMap,
           {R"({"name": "x"})", R"({"id": "s1", "is_active": "true"})", R"({"id": "s1", "variables": "first_name"})",
            R"({"id": "s1", "booking_categories": {"name": 5}})"});
    // Wrong types are refused at each level: a count, the warning, the list itself, an item in it,
    // and a reason inside an item.
    throws("reply", SendResult::fromMap,
           {R"({"sent": "1"})", R"({"warning": 5})", R"({"results": {"status": "blocked"}})",
            R"({"results": ["blocked"]})", R"({"results": [{"status": "blocked", "reason": 5}]})"});
}

}  // namespace
}  // namespace zelmo
