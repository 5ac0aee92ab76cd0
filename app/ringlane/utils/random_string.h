#pragma once

#include <QString>

namespace zelmo::ringlane {

// Six random decimal digits; the media peer's own id.
QString randomString();

}  // namespace zelmo::ringlane
