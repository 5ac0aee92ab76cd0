/*
 * Sorts a WebSocket close into deliberate or lost, first by its code and then by its reason text;
 * a code on neither list counts as lost.
 */
#include "ringlane/utils/web_socket_utils.h"

#include <array>

namespace zelmo::ringlane {

bool WebSocketUtils::isCleanClose(int code, const QString& reason) {
    constexpr std::array kLost{1006, 1007, 1008, 1009, 1010, 1011, 1015, 500};
    for (int lost : kLost) {
        if (code == lost) {
            return false;
        }
    }
    // A clean code can still be overruled here: 1000 with "Connection refused" gives false. The
    // markers are lower case, so the reason is lowered before the search.
    const QString lowered = reason.toLower();
    for (const char* marker : {"failed host lookup", "socketexception", "connection refused",
                               "connection reset by peer", "network is unreachable"}) {
        if (lowered.contains(QLatin1String(marker))) {
            return false;
        }
    }
    return code == 1000 || code == 1001 || code == 1002 || code == 1003 || code == 1005;
}

}  // namespace zelmo::ringlane
