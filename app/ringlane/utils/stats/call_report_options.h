#pragma once

namespace zelmo::ringlane {

// How a call report samples: one statistics poll every `intervalMs`, at most `maxIntervals` kept
// (360 five-second intervals are 30 minutes).
struct CallReportOptions {
    int intervalMs = 5000;
    int maxIntervals = 360;
};

}  // namespace zelmo::ringlane
