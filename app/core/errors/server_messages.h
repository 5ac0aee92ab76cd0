#pragma once

#include <QString>

#include <optional>

namespace zelmo {

// The words for the refusals the database raises on purpose, chosen by the code each carries in its
// hint. Most were written for the person who met them and are shown as the server wrote them; a few
// take the client's own words, so that a form and the server say the same thing. A refusal without a
// known code is worded by its SQL state (see failure_texts), never by what its text looks like.
class ServerMessages {
public:
    ServerMessages() = delete;

    // The words for a refusal carrying `hint`; none when the hint is no code of this table.
    static std::optional<QString> forHint(const QString& hint, const QString& serverMessage);
};

}  // namespace zelmo
