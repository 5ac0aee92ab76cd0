#pragma once

#include "base/json.h"

#include <QString>

#include <optional>

// The user-facing sentences for backend failures. Kept apart from AppFailure so that the wording
// rules live in one small place.
namespace zelmo::failure_texts {

inline constexpr auto kGeneric = "Something went wrong. Please try again.";
inline constexpr auto kNetwork = "Cannot reach the server. Check your connection and try again.";
// A number that is no valid phone number, refused by the server as the forms refuse it.
inline constexpr auto kNotDialable = "Not a dialable number";

// By the auth server's error code and status; an answer without a known code is read by its message.
QString auth(const std::optional<QString>& code, int httpStatus, const QString& serverMessage);
// By the code the server gave the refusal in its hint (ServerMessages), else by its SQL state.
QString database(const std::optional<QString>& code, const QString& serverMessage, const Json& details,
                 const std::optional<QString>& hint = std::nullopt);
QString storage(const QString& serverMessage);
QString edgeFunction(int status, const Json& details);
QString edgeFunctionCode(const Json& details);

// Whether an error's text reads like a transport failure of the HTTP stack.
bool looksLikeNetworkFailure(const QString& text);

}  // namespace zelmo::failure_texts
