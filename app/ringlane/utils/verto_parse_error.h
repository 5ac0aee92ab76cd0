#pragma once

#include "core/errors/row_type_error.h"

namespace zelmo::ringlane {

// A received frame whose shape or types do not match what the client reads. Frames are read with the
// application's row reader, so this is its type error under the name the telephony client uses.
using VertoParseError = RowTypeError;

}  // namespace zelmo::ringlane
