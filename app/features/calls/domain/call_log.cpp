/*
 * Builds a call log from a backend row and derives what the screens show from it. Most missing
 * columns get a default or stay empty, and only the id is required. The time-based methods take
 * the current time as an argument, so one instant can serve a whole list.
 */
#include "features/calls/domain/call_log.h"

#include "core/data/row_reader.h"

namespace zelmo {
CallLog CallLog::fromMap(const Json& row, const QDateTime& now) {
    const RowReader reader(row, QStringLiteral("call_logs"));
    CallLog log;
    log.id = reader.requiredText("id");
    log.direction = reader.text("direction").value_or(QStringLiteral("outbound"));
    log.fromNumber = reader.text("from_number").value_or(QString());
    log.toNumber = reader.text("to_number").value_or(QString());
    log.status = CallStatus::fromWire(reader.text("status"));
    log.startedAt = reader.timestamp("started_at").value_or(now);
    log.contactName = reader.embeddedText("contact", "full_name");
    log.agentName = reader.embeddedText("agent", "full_name");
    log.answeredAt = reader.timestamp("answered_at");
    log.endedAt = reader.timestamp("ended_at");
    log.durationSeconds = reader.truncated("duration_seconds");
    log.talkTimeSeconds = reader.truncated("talk_time_seconds");
    log.isRecorded = reader.boolean("is_recorded").value_or(false);
    log.recordingId = reader.text("recording_id");
    log.disposition = reader.text("disposition");
    log.bookingReference = reader.embeddedText("bookings", "reference");
    return log;
}

QString CallLog::displayName() const {
    if (contactName && !contactName->trimmed().isEmpty()) {
        return *contactName;
    }
    return otherNumber();
}

std::optional<qint64> CallLog::effectiveDurationSeconds(const QDateTime& now) const {
    // The stored duration wins over the stamps, even when the two disagree.
    if (durationSeconds) {
        return durationSeconds;
    }
    if (endedAt) {
        // Division drops the fraction, so 2,900 ms gives 2 seconds; an end before the start gives
        // 0.
        return std::max<qint64>(0, startedAt.msecsTo(*endedAt) / 1000);
    }
    if (status.isLive()) {
        return std::max<qint64>(0, startedAt.msecsTo(now) / 1000);
    }
    return std::nullopt;
}

std::optional<qint64> CallLog::talkSeconds(const QDateTime& now) const {
    if (!answeredAt) {
        return std::nullopt;
    }
    if (endedAt) {
        return std::max<qint64>(0, answeredAt->msecsTo(*endedAt) / 1000);
    }
    if (status.isLive()) {
        return std::max<qint64>(0, answeredAt->msecsTo(now) / 1000);
    }
    // Reached by an answered call that is no longer live yet has no end stamp. Here the stored
    // value comes last, the reverse of the duration above.
    return talkTimeSeconds;
}

std::chrono::milliseconds CallLog::elapsed(const QDateTime& now) const {
    if (endedAt) {
        // An ended call without a stored duration gives zero; its stamps are not compared.
        return std::chrono::seconds(durationSeconds.value_or(0));
    }
    return std::chrono::milliseconds(answeredAt.value_or(startedAt).msecsTo(now));
}

bool CallLog::isStaleRinging(const QDateTime& now) const {
    // Both conditions are needed: an answered call may run past the limit without being stale.
    return (status == CallStatus::initiating || status == CallStatus::ringing) &&
           startedAt < now.addSecs(-kStaleRinging.count());
}

}  // namespace zelmo
