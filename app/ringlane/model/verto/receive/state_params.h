#pragma once

#include "base/json.h"

#include <QString>

#include <optional>

namespace zelmo::ringlane {

// The gateway registration state and the id under which call reports are accepted.
struct StateParams {
    std::optional<QString> state;
    std::optional<QString> callReportId;

    static StateParams fromJson(const Json& json);
    Json toJson() const;
    QString toString() const { return QStringLiteral("State Params : ") + state.value_or(QStringLiteral("null")); }
};

}  // namespace zelmo::ringlane
