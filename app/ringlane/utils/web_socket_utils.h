#pragma once

#include <QString>

namespace zelmo::ringlane {

class WebSocketUtils {
public:
    // Whether a close looks deliberate (clean) rather than a loss of the connection.
    static bool isCleanClose(int code, const QString& reason);
};

}  // namespace zelmo::ringlane
