#pragma once

#include <QString>

#include <optional>

namespace zelmo::gateway {

// A text that still holds a template placeholder ("{{first_name}}") is not sent: the client would
// read it as written.
class SmsPlaceholderBlock {
public:
    SmsPlaceholderBlock() = delete;

    // The reason to refuse, naming the placeholders left; nothing when the text holds none.
    static std::optional<QString> reason(const QString& body);
};

}  // namespace zelmo::gateway
