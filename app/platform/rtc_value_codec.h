#pragma once

#include "base/json.h"

#include <QCborValue>

namespace zelmo {

// The WebRTC channel speaks CBOR while the telephony code builds its constraints, configurations and
// statistics as Json; these keep whole numbers apart from decimals in both directions.
QCborValue toCbor(const Json& value);
Json toJson(const QCborValue& value);

}  // namespace zelmo
