/*
 * Intersects the Range header with the query's offset and limit by turning both into inclusive
 * intervals and converting the overlap back to an offset and a limit.
 */
#include "rest/row_window.h"

#include "rest/rest_error.h"

#include <QRegularExpression>

#include <algorithm>

namespace zelmo::gateway {

RowWindow RowWindow::of(const QByteArray& range, const QByteArray& rangeUnit, std::optional<long long> offset,
                        std::optional<long long> limit) {
    RowWindow window{offset.value_or(0), limit};
    const QByteArray unit = rangeUnit.trimmed().toLower();
    if (range.isEmpty() || !(unit.isEmpty() || unit == "items")) {
        return window;
    }
    // Fifteen digits at most fit a 64-bit integer, so the conversions below cannot overflow.
    static const QRegularExpression pattern(QStringLiteral("^\\s*(\\d{1,15})-(\\d{0,15})\\s*$"));
    const auto match = pattern.match(QString::fromLatin1(range));
    if (!match.hasMatch()) {
        return window;
    }
    const long long first = match.captured(1).toLongLong();
    std::optional<long long> last;
    if (!match.captured(2).isEmpty()) {
        last = match.captured(2).toLongLong();
        if (*last < first) {
            throw RestError(416, QStringLiteral("PGRST103"), QStringLiteral("Requested range not satisfiable"),
                            QStringLiteral("The lower boundary must be lower than or equal to the upper boundary in the Range header."));
        }
    }
    // Both as [start, end]; an absent end is open.
    std::optional<long long> end = limit ? std::optional<long long>(window.offset + *limit - 1) : std::nullopt;
    if (last) {
        end = end ? std::min(*end, *last) : *last;
    }
    window.offset = std::max(window.offset, first);
    // Offset 10 and limit 20 cover [10, 29]; with "0-24" the overlap is [10, 24], so offset 10 and
    // limit 15. Offset 30 with "0-24" would give -5, and the clamp makes it an empty window.
    window.limit = end ? std::optional<long long>(std::max(0LL, *end - window.offset + 1)) : std::nullopt;
    return window;
}

}  // namespace zelmo::gateway
