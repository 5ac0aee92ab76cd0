#pragma once

#include "base/json.h"

#include <QString>

#include <optional>

namespace zelmo::ringlane {

// Checks and normalises the remote candidates of "telnyx_rtc.candidate" requests.
class CandidateUtils {
public:
    // The line in its "candidate:..." form, whatever prefix it came with.
    static QString normalizeCandidateString(const QString& candidate);
    // "callID" first, then "dialogParams"."callId". A "dialogParams" that is not an object throws.
    static std::optional<QString> extractCallIdFromCandidate(const Json& params);
    static bool hasRequiredCandidateFields(const Json& params);
};

}  // namespace zelmo::ringlane
