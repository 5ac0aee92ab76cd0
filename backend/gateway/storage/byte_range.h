#pragma once

#include <QByteArray>

#include <optional>

namespace zelmo::gateway {

// One range of a "Range: bytes=..." request header against an object of `size` bytes: "first-last",
// "first-" or the suffix "-count". Headers that are not a single byte range are ignored (the whole
// object is sent); a well-formed range that misses the object is unsatisfiable.
struct ByteRange {
    enum class Kind { Whole, Part, Unsatisfiable };

    Kind kind = Kind::Whole;
    qint64 first = 0;
    qint64 last = -1;  // inclusive

    static ByteRange parse(const QByteArray& header, qint64 size);
    qint64 length() const { return last - first + 1; }
};

}  // namespace zelmo::gateway
