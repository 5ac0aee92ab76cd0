#pragma once

#include "base/json.h"

#include <QDateTime>
#include <QStringView>

#include <optional>

namespace zelmo {

// The one way a timestamp read from the backend becomes a local date and time. The text is an ISO
// 8601 calendar date, extended (2026-03-05) or basic (20260305), optionally followed by "T" or a
// blank and a time of day: hours, optionally minutes, seconds and a fraction with "." or ","
// (kept to the millisecond, further digits dropped), with or without colons; then optionally a zone,
// "Z", "z" or an offset of hours with optional minutes. A value with a zone is an instant and is
// converted to local time; one without is local time already. Anything else reads as none: an
// unreadable timestamp never fails the row it is in.
class BackendTimestamp {
public:
    BackendTimestamp() = delete;

    static std::optional<QDateTime> parse(QStringView text);
    // The same reading, but the date and time as written, taken as local without converting a zone
    // (calendar columns such as an appointment's day, which name no instant).
    static std::optional<QDateTime> parseAsWritten(QStringView text);
    // Null reads as none; a text as itself; a number or a boolean by its JSON text (which only a
    // basic-form date such as 20260305 survives); objects and lists as none.
    static std::optional<QDateTime> fromJson(const Json& value);
};

}  // namespace zelmo
