/*
 * Turns the summary function's reply into four figures, read by name as required integers, so one
 * missing figure fails the whole reading.
 */
#include "features/calls/domain/call_history_totals.h"

#include "core/data/row_reader.h"

namespace zelmo {

CallHistoryTotals CallHistoryTotals::fromMap(const Json& row) {
    const RowReader reader(row, QStringLiteral("call_history_summary"));
    return CallHistoryTotals{reader.requiredInteger("total"), reader.requiredInteger("inbound"),
                             reader.requiredInteger("outbound"), reader.requiredInteger("talk_seconds")};
}

}  // namespace zelmo
