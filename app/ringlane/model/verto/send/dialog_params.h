#pragma once

#include "base/json.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace zelmo::ringlane {

// The dialog description carried under "dialogParams". Keys marked "always" in the wire layout are
// written as null when unset; the three list keys are left out when unset.
struct DialogParams {
    using Headers = std::vector<std::pair<QString, QString>>;  // insertion order is wire order

    std::optional<bool> attach;
    std::optional<bool> audio;
    QString callID;
    std::optional<QString> callerIdName;
    std::optional<QString> callerIdNumber;
    std::optional<QString> clientState;
    std::optional<QString> destinationNumber;
    std::optional<QString> remoteCallerIdName;
    std::optional<bool> screenShare;
    std::optional<bool> useStereo;
    std::optional<Json> userVariables;    // a list
    std::optional<Headers> customHeaders;
    std::optional<Json> preferredCodecs;  // a list of objects
    std::optional<bool> video;

    // The audio-only dialog of invite, answer and attach; modify and info drop the custom headers.
    static DialogParams forCall(QString callId, QString callerName, QString callerNumber, QString clientState,
                                QString destination);
    // The media-update dialog: only the call id and an empty header list.
    static DialogParams forMediaUpdate(QString callId);

    Json toJson() const;
    static DialogParams fromJson(const Json& json);
};

}  // namespace zelmo::ringlane
