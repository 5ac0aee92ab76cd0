/*
 * Adds up one list of calls in a single pass, counting each by direction; an empty list gives all
 * zeros.
 */
#include "features/calls/presentation/call_history_totals.h"

namespace zelmo {

CallHistoryTotals CallHistoryTotals::of(const std::vector<CallLog>& calls) {
    CallHistoryTotals totals;
    for (const CallLog& call : calls) {
        ++totals.total;
        ++(call.isInbound() ? totals.inbound : totals.outbound);
        totals.talkSeconds += call.talkTimeSeconds.value_or(0);
    }
    return totals;
}

}  // namespace zelmo
