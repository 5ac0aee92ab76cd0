#pragma once

#include <QString>

#include <optional>

namespace zelmo {

// What the phone controls know of the softphone: its registration status and whether a call is up.
// The statuses and labels are the softphone's own; the softphone maps its state onto this record.
struct SoftphoneLineState {
    enum class Status { idle, requestingMic, micDenied, connecting, registering, registered, reconnecting, failed };

    Status status = Status::idle;
    std::optional<QString> errorMessage;
    // A call that is ringing, connecting or live; a finished call awaiting wrap-up does not count.
    bool hasCall = false;

    static QString label(Status status);
    QString statusLabel() const { return label(status); }

    friend bool operator==(const SoftphoneLineState&, const SoftphoneLineState&) = default;
};

}  // namespace zelmo
