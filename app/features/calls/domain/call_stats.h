#pragma once

#include "base/json.h"

namespace zelmo {

// Totals of the calls that started since some time.
struct CallStats {
    qint64 total = 0;
    // Calls that connected: some talk time, or a completed status.
    qint64 answered = 0;
    qint64 talkSeconds = 0;

    // Adds up rows of "status" and "talk_time_seconds" (any number, truncated; missing counts 0).
    // Throws RowTypeError for a row that is not an object or a mistyped column.
    static CallStats tally(const Json& rows);

    bool operator==(const CallStats&) const = default;
};

}  // namespace zelmo
