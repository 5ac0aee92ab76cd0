#pragma once

#include <QString>

#include <optional>

namespace zelmo {

// The booking form's checks of what was typed, run when it is saved: each gives the message shown
// under its field, or none when the text passes.
class BookingFormChecks {
public:
    BookingFormChecks() = delete;

    // Empty, or a whole number from 1 to 130.
    static std::optional<QString> age(const QString& text);
    // Not blank, and dialable once put into E.164.
    static std::optional<QString> number(const QString& text);
    // Not blank, and shaped like an address once trimmed.
    static std::optional<QString> email(const QString& text);
};

}  // namespace zelmo
