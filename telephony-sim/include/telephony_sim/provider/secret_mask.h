#pragma once

#include "base/json.h"

#include <QString>

namespace zelmo::telsim {

// What tests may read of a value that is a key, token, secret or password: "****" and, for a value
// long enough to keep its secret, its last four characters.
QString maskedSecret(const QString& value);

// A copy of `value` with every text under a key that names a secret ("api_key", "token",
// "password", "secret", … in any case, nested at any depth) masked as above.
Json maskSecrets(const Json& value);

}  // namespace zelmo::telsim
