#pragma once

#include <QString>

#include <exception>

namespace zelmo {

// The full text of a failure as the voicemail page shows it: an AppFailure's text form (code and
// message), any other exception's own text.
QString errorTextForm(std::exception_ptr error);

}  // namespace zelmo
