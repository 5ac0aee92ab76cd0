#pragma once

#include "base/json.h"

#include <QString>

#include <optional>

namespace zelmo {

// A text column as the backend takes it: the text, or null when there is none.
inline Json textOrNull(const std::optional<QString>& text) {
    return text ? Json(text->toStdString()) : Json(nullptr);
}

}  // namespace zelmo
