#pragma once

#include <QString>

#include <optional>

namespace zelmo {

// A form field's value as stored: the text trimmed, or none when nothing is left.
inline std::optional<QString> nullIfBlank(const QString& text) {
    QString trimmed = text.trimmed();
    return trimmed.isEmpty() ? std::nullopt : std::optional<QString>(std::move(trimmed));
}

}  // namespace zelmo
