/*
 * Checks the call records apart from any backend: how rows are parsed, which values are derived
 * from them, and how a typed number becomes a search filter. Rows are small JSON texts, and the
 * row() and call() helpers add the required id so that a test spells out just the fields it is
 * about. The current time is an argument throughout, mostly kNow, which keeps ages and durations
 * exact. Many tests are tables of input and expected value, with the failing row named in the
 * message.
 */
#include "base/manual_clock.h"
#include "core/errors/app_failure.h"
#include "features/calls/data/number_search.h"
#include "features/calls/domain/call_log.h"
#include "features/calls/domain/call_stats.h"
#include "features/calls/domain/recording.h"

#include <gtest/gtest.h>

#include <QSet>

namespace zelmo {
namespace {

using namespace std::chrono_literals;

const QDateTime kNow(QDate(2026, 3, 5), QTime(14, 0), Qt::UTC);

// The id is written last, so it replaces an id in `extra`. Tests of a missing id must therefore
// call fromMap directly.
Json row(const char* extra = "{}") {
    Json value = Json::parse(extra);
    value["id"] = "c1";
    return value;
}

// Passes kNow as the current time, which also becomes the start of a row that has no readable one.
CallLog call(const char* extra = "{}") { return CallLog::fromMap(row(extra), kNow); }

TEST(CallStatus, WireLabelColourAndLiveness) {
    const struct {
        CallStatus status;
        const char* wire;
        const char* label;
        QRgb colour;
        bool live;
    } cases[] = {
        {CallStatus::initiating, "initiating", "Dialling", 0xFF1D4ED8, true},
        {CallStatus::ringing, "ringing", "Ringing", 0xFF1D4ED8, true},
        {CallStatus::answered, "answered", "On call", 0xFF15803D, true},
        {CallStatus::onHold, "on_hold", "On hold", 0xFFB45309, true},
        {CallStatus::transferring, "transferring", "Transferring", 0xFF6D28D9, true},
        {CallStatus::completed, "completed", "Completed", 0xFF15803D, false},
        {CallStatus::busy, "busy", "Busy", 0xFFB45309, false},
        {CallStatus::noAnswer, "no_answer", "No answer", 0xFF94A3B8, false},
        {CallStatus::failed, "failed", "Failed", 0xFFB91C1C, false},
        {CallStatus::voicemail, "voicemail", "Voicemail", 0xFF6D28D9, false},
        {CallStatus::canceled, "canceled", "Cancelled", 0xFF94A3B8, false},
        {CallStatus::rejected, "rejected", "Rejected", 0xFFB91C1C, false},
    };
    // The loop uses one index for both lists, so their sizes must agree before it runs. It also
    // makes a newly added status fail here until it gets a row in the table.
    ASSERT_EQ(std::size(cases), CallStatus::all().size());
    QSet<QString> icons;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.wire);
        EXPECT_EQ(CallStatus(CallStatus::all()[i]), c.status) << "enumeration order";
        EXPECT_EQ(c.status.wire(), QLatin1String(c.wire));
        EXPECT_EQ(c.status.label(), QLatin1String(c.label));
        EXPECT_EQ(c.status.color().rgba(), c.colour);
        EXPECT_EQ(c.status.isLive(), c.live);
        EXPECT_EQ(CallStatus::fromWire(QString::fromLatin1(c.wire)), c.status);
        icons.insert(c.status.icon());
    }
    // A set drops duplicates, so it reaches 12 only if no two statuses share an icon.
    EXPECT_EQ(icons.size(), 12) << "every status has an icon of its own";
    EXPECT_EQ(CallStatus::liveWire(),
              QStringList({"initiating", "ringing", "answered", "on_hold", "transferring"}));
    // Matching is exact. A missing, empty, capitalised or camel-case name reads as failed, which
    // is not a live status.
    for (const std::optional<QString>& wire : {std::optional<QString>(), std::optional<QString>("Completed"),
                                               std::optional<QString>("onHold"), std::optional<QString>("")}) {
        EXPECT_EQ(CallStatus::fromWire(wire), CallStatus::failed) << wire.value_or("<none>").toStdString();
    }
}

TEST(CallLog, DefaultsForAnAlmostEmptyRow) {
    const CallLog log = call();
    EXPECT_EQ(log.direction, "outbound");
    EXPECT_FALSE(log.isInbound());
    EXPECT_EQ(log.fromNumber, "");
    EXPECT_EQ(log.toNumber, "");
    EXPECT_EQ(log.status, CallStatus::failed);
    EXPECT_EQ(log.startedAt, kNow);
    EXPECT_FALSE(log.isRecorded);
    EXPECT_FALSE(log.contactName || log.agentName || log.bookingReference || log.answeredAt || log.endedAt ||
                 log.durationSeconds || log.talkTimeSeconds || log.recordingId || log.disposition);
    EXPECT_EQ(call(R"({"started_at":"yesterday"})").startedAt, kNow) << "an unreadable start reads as now";
    // Explicit nulls must give the same record as absent keys; the backend sends null for an
    // embedded row that does not exist.
    EXPECT_EQ(call(R"({"contact":null,"agent":null,"bookings":null,"status":null})"), log);
}

TEST(CallLog, ReadsAFullHistoryRow) {
    const CallLog log = call(R"({"direction":"inbound","from_number":"+12125550100","to_number":"+12125550111",
        "status":"completed","started_at":"2026-03-05T12:00:00Z","answered_at":"2026-03-05T12:00:05+00:00",
        "ended_at":"2026-03-05T12:01:05Z","duration_seconds":65.9,"talk_time_seconds":60,"is_recorded":true,
        "recording_id":"r1","disposition":"Sale","notes":"ignored","cost":0.0123,
        "contact":{"full_name":"Ada Lovelace"},"agent":{"full_name":"Grace"},"bookings":{"reference":"BK-7"}})");
    EXPECT_TRUE(log.isInbound());
    EXPECT_EQ(log.otherNumber(), "+12125550100");
    EXPECT_EQ(log.status, CallStatus::completed);
    EXPECT_EQ(log.startedAt, QDateTime(QDate(2026, 3, 5), QTime(12, 0), Qt::UTC));
    // Equality of two QDateTime values ignores how they are expressed, so the conversion to local
    // time needs a check of its own.
    EXPECT_EQ(log.startedAt.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(log.answeredAt, QDateTime(QDate(2026, 3, 5), QTime(12, 0, 5), Qt::UTC));
    EXPECT_EQ(log.durationSeconds, 65) << "truncated";
    EXPECT_EQ(log.talkTimeSeconds, 60);
    EXPECT_TRUE(log.isRecorded);
    EXPECT_EQ(log.recordingId, "r1");
    EXPECT_EQ(log.contactName, "Ada Lovelace");
    EXPECT_EQ(log.agentName, "Grace");
    EXPECT_EQ(log.bookingReference, "BK-7");
    EXPECT_EQ(log.displayName(), "Ada Lovelace");
}

// A value of the wrong type is refused, not converted: "12" is no number and "true" is no boolean.
// An embedded row must be an object, so a list fails even when it holds a good one.
TEST(CallLog, MistypedRowsFailWithTheGenericText) {
    const char* rows[] = {
        R"({"from_number":5})",         R"({"status":1})",           R"({"duration_seconds":"12"})",
        R"({"is_recorded":"true"})",    R"({"contact":[]})",         R"({"agent":"Grace"})",
        R"({"bookings":[{"reference":"x"}]})", R"({"contact":{"full_name":7}})", R"({"direction":false})",
    };
    for (const char* extra : rows) {
        try {
            call(extra);
            // ADD_FAILURE records the failure without throwing, so the catch below does not
            // swallow it.
            ADD_FAILURE() << extra << " was accepted";
        } catch (...) {
            EXPECT_EQ(AppFailure::from(std::current_exception()).message(), "Something went wrong. Please try again.")
                << extra;
        }
    }
    EXPECT_ANY_THROW(CallLog::fromMap(Json::parse(R"({"status":"completed"})"), kNow)) << "no id";
    EXPECT_ANY_THROW(CallLog::fromMap(Json::array(), kNow));
}

TEST(CallLog, DisplayNameAndOtherNumber) {
    // A name of blanks counts as no name and gives way to the other party's number, while a real
    // name is returned untrimmed.
    EXPECT_EQ(call(R"({"to_number":"+1555","contact":{"full_name":"   "}})").displayName(), "+1555");
    EXPECT_EQ(call(R"({"to_number":"+1555","contact":{"full_name":" Ann "}})").displayName(), " Ann ");
    EXPECT_EQ(call(R"({"direction":"INBOUND","from_number":"+1444","to_number":"+1555"})").otherNumber(), "+1555")
        << "only the exact word inbound is inbound";
    EXPECT_EQ(call(R"({"direction":"inbound","from_number":"+1444"})").displayName(), "+1444");
}

TEST(CallLog, EffectiveDurationAndElapsed) {
    const QDateTime start = kNow.addSecs(-100);
    // Builds a call that started 100 s before kNow. The units differ: endOffset is in
    // milliseconds, answerOffset in seconds, both counted from the start.
    const auto at = [&](const char* status, std::optional<int> endOffset, std::optional<int> duration,
                        std::optional<int> answerOffset = std::nullopt) {
        CallLog log = call();
        log.status = CallStatus::fromWire(QString::fromLatin1(status));
        log.startedAt = start;
        if (endOffset) {
            log.endedAt = start.addMSecs(*endOffset);
        }
        if (answerOffset) {
            log.answeredAt = start.addSecs(*answerOffset);
        }
        if (duration) {
            log.durationSeconds = *duration;
        }
        return log;
    };
    // The effective duration takes the stored value first, even zero, then end minus start cut to
    // whole seconds and never below zero (42,900 ms gives 42), then now minus start for a live
    // call. Elapsed differs: an ended call shows its stored duration or zero, and one without an
    // end counts from the answer if there was one. Answered 40 s after the start, a call thus has
    // 100 s effective and 60 s elapsed.
    const struct {
        const char* name;
        CallLog log;
        std::optional<qint64> effective;
        std::chrono::milliseconds elapsed;
    } cases[] = {
        {"stored zero wins", at("completed", 30'000, 0), 0, 0ms},
        {"ended without duration", at("completed", 42'900, std::nullopt), 42, 0ms},
        {"end before start", at("completed", -5'000, std::nullopt), 0, 0ms},
        {"live without end", at("answered", std::nullopt, std::nullopt, 40), 100, 60s},
        {"ringing counts from its start", at("ringing", std::nullopt, std::nullopt), 100, 100s},
        {"completed with neither", at("completed", std::nullopt, std::nullopt), std::nullopt, 100s},
        {"ended with a duration", at("completed", 50'000, 48), 48, 48s},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.log.effectiveDurationSeconds(kNow), c.effective) << c.name;
        EXPECT_EQ(c.log.elapsed(kNow), c.elapsed) << c.name;
    }
    // The answer lies 120 s after the start, 20 s after kNow, hence minus 20 s. A caller that
    // displays this must expect a negative value.
    EXPECT_EQ(at("answered", std::nullopt, std::nullopt, 120).elapsed(kNow), -20s) << "skew is not clamped here";
    // Here "now" is 100 s before the start; unlike elapsed, the effective duration stops at zero.
    EXPECT_EQ(at("answered", std::nullopt, std::nullopt).effectiveDurationSeconds(kNow.addSecs(-200)), 0);
}

TEST(CallLog, StaleRingingOnTheManualClock) {
    ManualClock clock(kNow);
    const QDateTime start = clock.now();
    // The limit is exclusive: exactly 180 s is still fresh, 181 s is stale. Only ringing and
    // initiating calls go stale, so an answered call of five hours stays.
    const struct {
        const char* status;
        std::chrono::seconds later;
        bool stale;
    } cases[] = {
        {"ringing", 179s, false}, {"ringing", 180s, false}, {"ringing", 181s, true},
        {"initiating", 181s, true}, {"answered", 5h, false}, {"on_hold", 181s, false},
        {"transferring", 181s, false},
    };
    for (const auto& c : cases) {
        // The clock keeps what earlier rows added, so it is set back before each one.
        clock.setNow(start);
        CallLog log = call();
        log.status = CallStatus::fromWire(QString::fromLatin1(c.status));
        log.startedAt = start;
        clock.advance(c.later);
        EXPECT_EQ(log.isStaleRinging(clock.now()), c.stale) << c.status << " after " << c.later.count() << " s";
    }
}

TEST(Recording, ReadsItsRowAndDerivedValues) {
    // The embedded call is parsed by the same rules as a CallLog, and the fractional duration 61.5
    // is cut to 61.
    const Recording recording = Recording::fromMap(Json::parse(R"({"id":"r1","call_log_id":"c1",
        "storage_path":"c1/r1.wav","file_size":1572864,"duration_seconds":61.5,"format":"wav",
        "expires_at":"2026-03-05T13:59:00Z","created_at":"2026-03-01T10:00:00Z",
        "call_logs":{"id":"c1","to_number":"+1555","status":"completed","agent":{"full_name":"Grace"}}})"),
                                                   kNow);
    EXPECT_TRUE(recording.isPlayable());
    EXPECT_TRUE(recording.isExpired(kNow)) << "expired one minute ago";
    EXPECT_EQ(recording.durationSeconds, 61);
    EXPECT_EQ(recording.sizeLabel(), "1.5 MB");
    ASSERT_TRUE(recording.call);
    EXPECT_EQ(recording.call->agentName, "Grace");
    EXPECT_EQ(recording.call->status, CallStatus::completed);

    // An empty storage path counts as nothing to play.
    const Recording bare = Recording::fromMap(Json::parse(R"({"id":"r2","storage_path":"","call_logs":null})"), kNow);
    EXPECT_FALSE(bare.isPlayable());
    EXPECT_FALSE(bare.isExpired(kNow)) << "no retention end, never expires";
    EXPECT_FALSE(bare.call);
    // The third row fails because of its embedded call: that needs an id too, so one bad call
    // makes the whole recording unreadable.
    for (const char* bad : {R"({"id":"r","file_size":"1"})", R"({"id":"r","call_logs":[]})",
                            R"({"id":"r","call_logs":{"status":"completed"}})", R"({"storage_path":"x"})"}) {
        EXPECT_ANY_THROW(Recording::fromMap(Json::parse(bad), kNow)) << bad;
    }
}

TEST(Recording, SizeLabel) {
    // The unit is chosen from the bytes before rounding, so 1048575 shows as "1024 KB" and one
    // byte more as "1.0 MB". Kilobytes are rounded to whole numbers: 1 byte gives 0, and 512
    // bytes, exactly half, give 1. Missing, zero and negative sizes give no label.
    const struct {
        std::optional<qint64> bytes;
        const char* label;
    } cases[] = {
        {std::nullopt, ""}, {0, ""},           {-5, ""},           {1, "0 KB"},        {512, "1 KB"},
        {524288, "512 KB"}, {1048575, "1024 KB"}, {1048576, "1.0 MB"}, {1572864, "1.5 MB"}, {10 * 1048576LL + 1, "10.0 MB"},
    };
    for (const auto& c : cases) {
        Recording recording;
        recording.fileSize = c.bytes;
        EXPECT_EQ(recording.sizeLabel(), QLatin1String(c.label)) << c.bytes.value_or(-1);
    }
}

TEST(CallStats, Totals) {
    const CallStats stats = CallStats::tally(Json::parse(R"([
        {"status":"completed","talk_time_seconds":0},
        {"status":"failed","talk_time_seconds":5},
        {"status":"no_answer"},
        {"status":"answered","talk_time_seconds":12.9},
        {"status":"busy","talk_time_seconds":null},
        {"status":"completed","talk_time_seconds":100}])"));
    // Answered counts a completed call even without talk time, and a call of another status once
    // it has some: rows 1, 2, 4 and 6 here. Talk time is cut to whole seconds per row, so the sum
    // is 0 + 5 + 12 + 100 = 117.
    EXPECT_EQ(stats, (CallStats{6, 4, 117}));
    EXPECT_EQ(CallStats::tally(Json::array()), CallStats{});
    // A mistyped figure makes the whole tally fail; it is not skipped or read as zero.
    EXPECT_ANY_THROW(CallStats::tally(Json::parse(R"([{"status":"completed","talk_time_seconds":"5"}])")));
}

TEST(NumberSearch, BlankAddsNoFilterAndCommasBecomeBlanks) {
    for (const char* blank : {"", "   ", "\t\n"}) {
        EXPECT_FALSE(NumberSearch::filter(QString::fromLatin1(blank))) << blank;
    }
    // The text is trimmed, and its comma becomes a blank. The pattern is quoted and tried on both
    // number columns.
    const auto filter = NumberSearch::filter(QStringLiteral(" 555,123 "));
    ASSERT_TRUE(filter);
    EXPECT_EQ(filter->toParam().second,
              QStringLiteral(R"((from_number.ilike."*555 123*",to_number.ilike."*555 123*"))"));
    // The outer stars are the wildcards. The percent sign, underscore, star and backslash typed by
    // the user each get a backslash, so they stand for themselves.
    EXPECT_EQ(NumberSearch::containsPattern(QStringLiteral(R"(5%_*\5)")), QStringLiteral(R"(*5\%\_\*\\5*)"));
}

}  // namespace
}  // namespace zelmo
