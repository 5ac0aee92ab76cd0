#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace zelmo {

// A person or business that agents call and message: what the phone controls read of it.
struct Contact {
    // One of a contact's stored phone numbers under its label.
    struct Phone {
        QString label;
        QString number;
        bool operator==(const Phone&) const = default;
    };

    QString id;
    QString fullName;
    std::optional<QString> phonePrimary;
    std::optional<QString> phoneMobile;
    std::optional<QString> phoneAlt;

    // The name when it is not blank, else the primary phone as stored, else "Unnamed".
    QString displayName() const;
    // The stored numbers that are not blank, as stored: "Primary", "Mobile", "Alternate".
    std::vector<Phone> phones() const;

    bool operator==(const Contact&) const = default;
};

}  // namespace zelmo
