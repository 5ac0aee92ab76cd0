/*
 * Stateless helpers that bring a remote candidate into one textual form, find the call it belongs
 * to and check that its keys are there. The lookup tolerates a bad call id by logging it and
 * moving on.
 */
#include "ringlane/utils/candidate_utils.h"

#include "core/data/row_reader.h"
#include "ringlane/utils/logging/global_logger.h"
#include "ringlane/utils/verto_parse_error.h"

namespace zelmo::ringlane {

QString CandidateUtils::normalizeCandidateString(const QString& candidate) {
    static const QString kPrefix = QStringLiteral("candidate:");
    // Only the two characters "a=" go: "a=candidate:1 1 udp" becomes "candidate:1 1 udp", while a
    // bare "1 1 udp" gets the prefix added below.
    if (candidate.startsWith(QStringLiteral("a=") + kPrefix)) {
        GlobalLogger::i(QStringLiteral("CandidateUtils :: Removed the a= prefix of a remote candidate"));
        return candidate.mid(2);
    }
    if (candidate.startsWith(kPrefix)) {
        return candidate;
    }
    GlobalLogger::i(QStringLiteral("CandidateUtils :: Added the candidate: prefix to a remote candidate"));
    return kPrefix + candidate;
}

std::optional<QString> CandidateUtils::extractCallIdFromCandidate(const Json& params) {
    if (!params.is_object()) {
        return std::nullopt;
    }
    const RowReader row(params, QStringLiteral("candidate"));
    // The key is spelled "callID" here but "callId" inside dialogParams. A value that yields no
    // text, or whose reading throws VertoParseError, does not end the search.
    if (params.contains("callID")) {
        try {
            if (auto callId = row.text("callID")) {
                GlobalLogger::d(QStringLiteral("Found callID directly in params: ") + *callId);
                return callId;
            }
        } catch (const VertoParseError& error) {
            GlobalLogger::w(QStringLiteral("Failed to parse callID from params: ") + QString::fromUtf8(error.what()));
        }
    }
    // Read outside the try, so a dialogParams of the wrong type reaches the caller as an
    // exception, unlike a bad id inside it.
    if (const auto dialog = row.object("dialogParams"); dialog && dialog->has("callId")) {
        try {
            auto callId = dialog->text("callId");
            if (callId) {
                GlobalLogger::d(QStringLiteral("Found callId in dialogParams: ") + *callId);
            }
            return callId;
        } catch (const VertoParseError& error) {
            GlobalLogger::w(QStringLiteral("Failed to parse callId from dialogParams: ") +
                            QString::fromUtf8(error.what()));
        }
    }
    return std::nullopt;
}

// Looks at presence only; a key that holds null still counts.
bool CandidateUtils::hasRequiredCandidateFields(const Json& params) {
    return params.is_object() && params.contains("candidate") && params.contains("sdpMid") &&
           params.contains("sdpMLineIndex");
}

}  // namespace zelmo::ringlane
