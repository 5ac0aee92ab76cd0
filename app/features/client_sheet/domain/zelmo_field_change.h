#pragma once

#include <QString>

#include <optional>

namespace zelmo {

// One changed field of a row's edit history: the column key and its values before and after, as text.
struct ZelmoFieldChange {
    QString field;
    std::optional<QString> from;
    std::optional<QString> to;

    // A history value as shown: the value itself, or "(blank)" for none, the empty text and "null".
    static QString _display(const std::optional<QString>& value);

    bool operator==(const ZelmoFieldChange&) const = default;
};

}  // namespace zelmo
