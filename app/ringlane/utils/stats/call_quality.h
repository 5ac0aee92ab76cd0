#pragma once

#include <QString>

namespace zelmo::ringlane {

// The class of a call's estimated mean opinion score.
enum class CallQuality { excellent, good, fair, poor, bad, unknown };

QString toString(CallQuality quality);

// First match wins: above 4.2 excellent, from 4.1 good, from 3.7 fair, from 3.1 poor, above 0 bad.
CallQuality callQualityForMos(double mos);

}  // namespace zelmo::ringlane
