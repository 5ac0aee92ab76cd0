#pragma once

#include "base/json.h"

#include <optional>

namespace zelmo::ringlane {

struct ReattachedParams {
    std::optional<Json> reattachedSessions;  // a list, elements kept as received

    static ReattachedParams fromJson(const Json& json);
    Json toJson() const;
};

}  // namespace zelmo::ringlane
