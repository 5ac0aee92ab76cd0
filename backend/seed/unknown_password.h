#pragma once

#include <string>

namespace zelmo::seed {

// A password nobody is told, for demo accounts that are not meant to sign in: 32 random bytes from
// the system's source, hex.
std::string unknownPassword();

}  // namespace zelmo::seed
