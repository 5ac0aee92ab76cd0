#pragma once

#include "base/json.h"

#include <QColor>
#include <QString>

namespace zelmo {

// One outcome an agent can record for a call, as administrators keep them in "call_dispositions".
struct CallDisposition {
    QString id;
    QString label;
    QString colorText{};  // as administrators wrote it; null when they named none

    // Labels that mention "do not call" in any capitals put the number on the do-not-call list.
    bool isDnc() const;
    // The colour text as ARGB: six hex digits are opaque, eight carry their own alpha; none or
    // anything unreadable is the neutral tone.
    QColor color() const;

    // Throws RowTypeError for a row without a text id or with a mistyped column.
    static CallDisposition fromMap(const Json& row);

    bool operator==(const CallDisposition&) const = default;
};

}  // namespace zelmo
