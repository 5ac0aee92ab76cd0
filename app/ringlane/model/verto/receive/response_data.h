#pragma once

#include "base/json.h"

#include <QString>

#include <optional>

namespace zelmo::ringlane {

struct ResponseData {
    std::optional<QString> id;
    std::optional<QString> status;
    std::optional<Json> output;  // a list, kept as received

    static ResponseData fromJson(const Json& json);
};

}  // namespace zelmo::ringlane
