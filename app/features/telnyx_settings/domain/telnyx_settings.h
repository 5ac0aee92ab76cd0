#pragma once

#include "base/json.h"

#include <QString>

#include <optional>

namespace zelmo {

// The telephony account's one settings row. The three key flags are kept in line with the server's
// secrets by the backend and are never written from here.
struct TelnyxSettings {
    static constexpr qint64 kDefaultRetentionDays = 90;

    std::optional<QString> id;
    std::optional<QString> connectionId;
    std::optional<QString> messagingProfileId;
    std::optional<QString> outboundVoiceProfileId;
    std::optional<QString> defaultCallerId;
    bool recordingEnabled = false;
    bool recordingAnnouncement = true;
    qint64 recordingRetentionDays = kDefaultRetentionDays;
    std::optional<QString> dlcBrandId;
    std::optional<QString> dlcCampaignId;
    QString dlcStatus = QStringLiteral("not_registered");
    std::optional<double> spendLimit;
    bool quietHoursEnabled = true;
    bool apiKeySet = false;
    std::optional<QString> apiKeyLastFour;
    bool webhookKeySet = false;

    // Missing or null columns take the defaults above; a column of the wrong type fails the read.
    static TelnyxSettings fromMap(const Json& row);
    // The twelve writable columns, nulls included; never the id or the key flags.
    Json toMap() const;
    bool isDlcRegistered() const { return dlcStatus == QLatin1String("approved"); }

    bool operator==(const TelnyxSettings&) const = default;
};

}  // namespace zelmo
