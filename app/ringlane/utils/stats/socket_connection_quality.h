/*
 * Defines the grades of a socket connection and their lower-case text, inline so that several
 * sources can include it.
 */
#pragma once

#include <QString>

namespace zelmo::ringlane {

enum class SocketConnectionQuality { excellent, good, fair, poor, calculating };

inline QString socketConnectionQualityText(SocketConnectionQuality quality) {
    switch (quality) {
    case SocketConnectionQuality::excellent: return QStringLiteral("excellent");
    case SocketConnectionQuality::good: return QStringLiteral("good");
    case SocketConnectionQuality::fair: return QStringLiteral("fair");
    case SocketConnectionQuality::poor: return QStringLiteral("poor");
    // Falls to the final return, which also answers for a value outside the enumerators.
    case SocketConnectionQuality::calculating: break;
    }
    return QStringLiteral("calculating");
}

}  // namespace zelmo::ringlane
