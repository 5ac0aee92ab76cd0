#pragma once

#include <QString>

#include <optional>

namespace zelmo {

// An optional text trimmed, or the empty text when there is none.
inline QString trimmedText(const std::optional<QString>& text) { return text ? text->trimmed() : QString(); }

}  // namespace zelmo
