#pragma once

#include <nlohmann/json.hpp>

namespace zelmo {

// Wire messages and reports depend on key order, and whole numbers must stay apart from decimals,
// so every JSON value in the system is an ordered_json.
using Json = nlohmann::ordered_json;

}  // namespace zelmo
