#pragma once

#include "base/json.h"

#include <QString>

#include <cstddef>

namespace zelmo::ringlane {

// Microphone processing flags of one call; all on unless the application says otherwise.
struct AudioConstraints {
    bool echoCancellation = true;
    bool noiseSuppression = true;
    bool autoGainControl = true;

    Json toMap() const;
    QString toString() const;
    bool operator==(const AudioConstraints&) const = default;
};

std::size_t qHash(const AudioConstraints& constraints, std::size_t seed = 0);

}  // namespace zelmo::ringlane
