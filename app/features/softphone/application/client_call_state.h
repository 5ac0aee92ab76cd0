#pragma once

#include <QString>

namespace zelmo {

// The client state our calls carry: {"client_call_id":"<id>"}, without spaces.
QString clientStateFor(const QString& clientCallId);

}  // namespace zelmo
