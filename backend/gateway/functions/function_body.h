#pragma once

#include <base/json.h>

#include <QString>

namespace zelmo::gateway {

// Reading a function's JSON body without trusting its types: a member that is absent, or not of the
// type asked for, reads as empty, so the function refuses it with its usual sentence.
class FunctionBody {
public:
    static QString text(const Json& body, const char* key);
};

}  // namespace zelmo::gateway
