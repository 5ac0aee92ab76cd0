/*
 * Compares paths segment by segment and collects what stands in the place of each ":name".
 */
#include "provider/route_pattern.h"

namespace zelmo::telsim {
namespace {

QStringList segmentsOf(const QString& path) {
    // Empty parts are skipped, so "/v2//calls/" equals "/v2/calls" and an argument is never empty.
    return path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

}  // namespace

RoutePattern::RoutePattern(const QString& pattern) : m_segments(segmentsOf(pattern)) {}

std::optional<QStringList> RoutePattern::match(const QString& path) const {
    const QStringList segments = segmentsOf(path);
    if (m_segments.size() != segments.size()) {
        return std::nullopt;
    }
    QStringList arguments;
    for (qsizetype i = 0; i < m_segments.size(); ++i) {
        if (m_segments[i].startsWith(QLatin1Char(':'))) {
            arguments.append(segments[i]);
        } else if (m_segments[i] != segments[i]) {
            return std::nullopt;
        }
    }
    // For "/v2/calls/:id/actions/hangup" and "/v2/calls/7/actions/hangup" this is ["7"]; a pattern
    // without names gives an empty list, which still means a match.
    return arguments;
}

}  // namespace zelmo::telsim
