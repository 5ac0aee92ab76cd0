#pragma once

#include "base/json.h"

#include <QString>

namespace zelmo::ringlane {

// The envelope of the debug statistics messages: each has its own id and the report's id.
class StatsMessage {
public:
    static Json start(const QString& reportId);
    static Json stop(const QString& reportId);
    static Json data(const QString& reportId, Json reportData);
};

}  // namespace zelmo::ringlane
