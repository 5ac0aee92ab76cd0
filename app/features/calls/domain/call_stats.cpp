/*
 * Adds call log rows up in one pass over the list; no rows leave every total at zero.
 */
#include "features/calls/domain/call_stats.h"

#include "core/data/row_reader.h"
#include "features/calls/domain/call_status.h"

namespace zelmo {

CallStats CallStats::tally(const Json& rows) {
    CallStats stats;
    for (const RowReader& row : RowReader::rows(rows, QStringLiteral("call_logs"))) {
        const qint64 talk = row.truncated("talk_time_seconds").value_or(0);
        ++stats.total;
        stats.talkSeconds += talk;
        // Zero talk with status completed still counts; a missing status reads as failed.
        if (talk > 0 || CallStatus::fromWire(row.text("status")) == CallStatus::completed) {
            ++stats.answered;
        }
    }
    return stats;
}

}  // namespace zelmo
