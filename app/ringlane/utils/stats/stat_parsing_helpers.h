#pragma once

#include "base/json.h"

#include <QString>

#include <optional>

namespace zelmo::ringlane {

class StatParsingHelpers {
public:
    // The connection's configuration as the debug report shows it: ICE server URLs and user names
    // only, never their credentials.
    static Json getPeerConfiguration(const Json& configuration);
    // The "ufrag" of a candidate line, or none.
    static std::optional<QString> parseUsernameFragment(const QString& candidate);
};

}  // namespace zelmo::ringlane
