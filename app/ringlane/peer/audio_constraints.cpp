/*
 * Turns the three audio flags into a JSON object, a readable line and a hash value.
 */
#include "ringlane/peer/audio_constraints.h"

#include <QHashFunctions>

namespace zelmo::ringlane {

Json AudioConstraints::toMap() const {
    Json json;
    json["echoCancellation"] = echoCancellation;
    json["noiseSuppression"] = noiseSuppression;
    json["autoGainControl"] = autoGainControl;
    return json;
}

QString AudioConstraints::toString() const {
    const auto flag = [](bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); };
    return QStringLiteral("AudioConstraints(echoCancellation: %1, noiseSuppression: %2, autoGainControl: %3)")
        .arg(flag(echoCancellation), flag(noiseSuppression), flag(autoGainControl));
}

// Mixes the same three flags that the defaulted operator== compares, so equal constraints hash
// alike under one seed. A flag that equality ignored must stay out of the hash as well.
std::size_t qHash(const AudioConstraints& constraints, std::size_t seed) {
    return qHashMulti(seed, constraints.echoCancellation, constraints.noiseSuppression, constraints.autoGainControl);
}

}  // namespace zelmo::ringlane
