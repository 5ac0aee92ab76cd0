#pragma once

#include "features/auth/domain/profile.h"

#include <QString>

#include <optional>
#include <variant>

namespace zelmo {

// The application's session: restoring (a stored session is being adopted or a sign-in runs), active
// with the signed-in user's profile, or signed out with an optional message for the login page.
// Deliberately without equality: every replacement of the state is announced.
class SessionState {
public:
    static SessionState restoring() { return SessionState(Restoring{}); }
    static SessionState active(Profile profile) { return SessionState(Active{std::move(profile)}); }
    static SessionState signedOut(std::optional<QString> message = std::nullopt) {
        return SessionState(SignedOut{std::move(message)});
    }

    bool isRestoring() const { return std::holds_alternative<Restoring>(m_kind); }
    bool isActive() const { return std::holds_alternative<Active>(m_kind); }
    bool isSignedOut() const { return std::holds_alternative<SignedOut>(m_kind); }

    // The signed-in profile when active.
    std::optional<Profile> profile() const;
    // The login page's message when signed out.
    std::optional<QString> message() const;

private:
    struct Restoring {};
    struct Active {
        Profile profile;
    };
    struct SignedOut {
        std::optional<QString> message;
    };

    template <class Kind>
    explicit SessionState(Kind kind) : m_kind(std::move(kind)) {}

    std::variant<Restoring, Active, SignedOut> m_kind;
};

}  // namespace zelmo
