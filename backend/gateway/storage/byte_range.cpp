/*
 * Turns a Range header and an object size into the inclusive first and last byte to send. A header
 * it cannot use falls back to Whole, and a range that reaches no byte gives 0 and -1, so that
 * length() is 0.
 */
#include "storage/byte_range.h"

namespace zelmo::gateway {
namespace {

// Digits only (no sign, no spaces); nothing when empty or out of range.
std::optional<qint64> number(const QByteArray& text) {
    // Eighteen digits fit in a qint64, so the conversion below cannot overflow.
    if (text.isEmpty() || text.size() > 18) {
        return std::nullopt;
    }
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
    }
    return text.toLongLong();
}

}  // namespace

ByteRange ByteRange::parse(const QByteArray& header, qint64 size) {
    const QByteArray value = header.trimmed();
    if (!value.startsWith("bytes=") || value.contains(',')) {
        return {};
    }
    const QByteArray bounds = value.mid(6).trimmed();
    const qsizetype dash = bounds.indexOf('-');
    if (dash < 0) {
        return {};
    }
    const QByteArray from = bounds.left(dash).trimmed();
    const QByteArray to = bounds.mid(dash + 1).trimmed();
    if (from.isEmpty()) {
        const std::optional<qint64> count = number(to);
        if (!count) {
            return {};
        }
        if (*count == 0 || size == 0) {
            return {Kind::Unsatisfiable, 0, -1};
        }
        // Of 1000 bytes, "-200" gives 800 to 999; a count above the size starts at 0.
        return {Kind::Part, std::max<qint64>(size - *count, 0), size - 1};
    }
    const std::optional<qint64> first = number(from);
    const std::optional<qint64> last = to.isEmpty() ? std::optional<qint64>(size - 1) : number(to);
    // An open end skips the order check: "1000-" of 1000 bytes has last 999 and must reach the
    // unsatisfiable case below.
    if (!first || !last || (!to.isEmpty() && *last < *first)) {
        return {};
    }
    if (*first >= size) {
        return {Kind::Unsatisfiable, 0, -1};
    }
    return {Kind::Part, *first, std::min(*last, size - 1)};
}

}  // namespace zelmo::gateway
