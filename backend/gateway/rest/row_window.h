#pragma once

#include <QByteArray>

#include <optional>

namespace zelmo::gateway {

// The rows a read asks for: the Range request header ("0-24", open-ended "25-"; unit "items", the
// default) intersected with the offset and limit query parameters. A Range header that does not
// parse, or names another unit, is ignored; one whose end comes before its start is refused.
struct RowWindow {
    long long offset = 0;
    std::optional<long long> limit;

    // Throws RestError 416 PGRST103 for an inverted range.
    static RowWindow of(const QByteArray& range, const QByteArray& rangeUnit, std::optional<long long> offset,
                        std::optional<long long> limit);
};

}  // namespace zelmo::gateway
