/*
 * Reads the payload of the session's variant by asking for one alternative, so a question that
 * doesn't fit the current state gives none.
 */
#include "features/auth/application/session_state.h"

namespace zelmo {

std::optional<Profile> SessionState::profile() const {
    const auto* active = std::get_if<Active>(&m_kind);
    return active ? std::optional<Profile>(active->profile) : std::nullopt;
}

std::optional<QString> SessionState::message() const {
    const auto* signedOut = std::get_if<SignedOut>(&m_kind);
    return signedOut ? signedOut->message : std::nullopt;
}

}  // namespace zelmo
