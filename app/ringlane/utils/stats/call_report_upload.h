#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace zelmo::ringlane {

// One finished call report on its way out: its full text for the local copy and the bodies to post
// (one, or the numbered segments of a large report).
struct CallReportUpload {
    QString callId;
    QString callReportId;
    QString socketAddress;
    std::optional<QString> voiceSdkId;
    QString text;
    std::vector<QString> bodies;
};

}  // namespace zelmo::ringlane
