#pragma once

#include "base/json.h"

#include <vector>

namespace zelmo::ringlane {

// Cuts a call report that is too large for one upload into numbered payloads of consecutive
// intervals; the log goes with the first one only.
class CallReportSegmenter {
public:
    // A report body of at most this many characters goes as one upload (95 % of 2 MiB).
    static constexpr int kMaxBodyLength = 1992294;

    // `nextSegment` is the collector's segment counter; it keeps the next number afterwards.
    static std::vector<Json> segment(const Json& summary, const std::vector<Json>& intervals, const Json& logs,
                                     int& nextSegment);
};

}  // namespace zelmo::ringlane
