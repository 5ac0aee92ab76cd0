/*
 * Edits a session description as a list of lines and joins it with the separator it was split at,
 * so the other lines keep their text. The origin line matters only when no ice-options line
 * exists; with neither, the text comes back unchanged and a warning is logged.
 */
#include "ringlane/utils/sdp_utils.h"

#include "ringlane/utils/logging/global_logger.h"

#include <QStringList>

namespace zelmo::ringlane {

QString SdpUtils::addTrickleIceCapability(const QString& sdp, bool useTrickleIce) {
    if (!useTrickleIce) {
        return sdp;
    }
    static const QString kTrickle = QStringLiteral("a=ice-options:trickle");
    static const QString kCrLf = QStringLiteral("\r\n");
    QStringList lines = sdp.split(kCrLf);

    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (!lines[i].startsWith(QStringLiteral("a=ice-options:"))) {
            continue;
        }
        if (lines[i] == kTrickle) {
            return sdp;
        }
        GlobalLogger::i(QStringLiteral("SdpUtils :: Replaced ice-options line from '%1' to '%2'").arg(lines[i], kTrickle));
        // The whole line is replaced, so `a=ice-options:abc` loses `abc` and does not keep it
        // beside `trickle`.
        lines[i] = kTrickle;
        return lines.join(kCrLf);
    }
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (lines[i].startsWith(QStringLiteral("o="))) {
            lines.insert(i + 1, kTrickle);
            GlobalLogger::i(QStringLiteral("SdpUtils :: Added a=ice-options:trickle to SDP at index %1").arg(i + 1));
            return lines.join(kCrLf);
        }
    }
    GlobalLogger::w(QStringLiteral("SdpUtils :: No origin line found; trickle ICE not announced"));
    return sdp;
}

}  // namespace zelmo::ringlane
