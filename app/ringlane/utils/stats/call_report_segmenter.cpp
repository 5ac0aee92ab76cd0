/*
 * Splits a report into consecutive runs of intervals, each body repeating the summary and only the
 * first carrying the logs. Without intervals there are no bodies.
 */
#include "ringlane/utils/stats/call_report_segmenter.h"

#include <QString>

#include <algorithm>

namespace zelmo::ringlane {
namespace {

qsizetype textLength(const Json& value) {
    return QString::fromStdString(value.dump()).size();
}

}  // namespace

std::vector<Json> CallReportSegmenter::segment(const Json& summary, const std::vector<Json>& intervals,
                                               const Json& logs, int& nextSegment) {
    const qsizetype summarySize = textLength(Json{{"summary", summary}});
    // Sets aside the summary and 200 more characters. The floor of 1 keeps the bounds of the clamp
    // below in order when the summary alone fills the limit.
    const qsizetype room = std::max<qsizetype>(kMaxBodyLength - (summarySize + 200), 1);
    const qsizetype averageIntervalSize =
        intervals.empty() ? 500
                          : textLength(Json(intervals)) / static_cast<qsizetype>(intervals.size());
    // A room of 1000 and an average of 300 give 3 intervals per body; an average above the room
    // still gives 1, so the loop advances.
    const qsizetype perSegment = std::clamp<qsizetype>(room / std::max<qsizetype>(averageIntervalSize, 1), 1, room);

    std::vector<Json> payloads;
    for (std::size_t first = 0; first < intervals.size(); first += static_cast<std::size_t>(perSegment)) {
        const std::size_t last = std::min(intervals.size(), first + static_cast<std::size_t>(perSegment));
        Json payload;
        payload["summary"] = summary;
        payload["stats"] = Json(std::vector<Json>(intervals.begin() + static_cast<std::ptrdiff_t>(first),
                                                  intervals.begin() + static_cast<std::ptrdiff_t>(last)));
        if (first == 0 && logs.is_array() && !logs.empty()) {
            payload["logs"] = logs;
        }
        // Counts in the caller's variable, so a later call continues the numbering.
        payload["segment"] = nextSegment++;
        payloads.push_back(std::move(payload));
    }
    return payloads;
}

}  // namespace zelmo::ringlane
