#pragma once

#include <QString>

#include <optional>

namespace zelmo {

// What a typed contact number is stored as: its E.164 form when that can be dialled, else nothing.
// The form's live check, its validation and the repository's write all ask this one rule, so a
// number the form accepts is the number saved, and one it refuses is never silently dropped.
class ContactPhoneNumber {
public:
    ContactPhoneNumber() = delete;

    static std::optional<QString> stored(const QString& typed);
};

}  // namespace zelmo
