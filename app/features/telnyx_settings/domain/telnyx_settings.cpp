/*
 * Converts the settings row between its JSON form and the struct. Reading fills in a default for
 * what is absent, while writing covers only the columns a user may change, so a row that is read
 * and written back loses its id and key flags on the way.
 */
#include "features/telnyx_settings/domain/telnyx_settings.h"

#include "core/data/json_values.h"
#include "core/data/row_reader.h"

#include <cmath>

namespace zelmo {

TelnyxSettings TelnyxSettings::fromMap(const Json& map) {
    const RowReader row(map, QStringLiteral("telnyx_settings"));
    TelnyxSettings settings;
    settings.id = row.text("id");
    settings.connectionId = row.text("connection_id");
    settings.messagingProfileId = row.text("messaging_profile_id");
    settings.outboundVoiceProfileId = row.text("outbound_voice_profile_id");
    settings.defaultCallerId = row.text("default_caller_id");
    settings.recordingEnabled = row.boolean("recording_enabled").value_or(false);
    settings.recordingAnnouncement = row.boolean("recording_announcement").value_or(true);
    if (const std::optional<double> days = row.decimal("recording_retention_days")) {
        // A fraction is cut off toward zero, so 90.7 gives 90. With no value in the column, the
        // member keeps its default of 90.
        settings.recordingRetentionDays = qint64(std::trunc(*days));
    }
    settings.dlcBrandId = row.text("dlc_brand_id");
    settings.dlcCampaignId = row.text("dlc_campaign_id");
    settings.dlcStatus = row.text("dlc_status").value_or(QStringLiteral("not_registered"));
    settings.spendLimit = row.decimal("spend_limit");
    // Read for its type only: the alert threshold is the backend's.
    row.decimal("spend_alert_threshold");
    settings.quietHoursEnabled = row.boolean("quiet_hours_enabled").value_or(true);
    settings.apiKeySet = row.boolean("api_key_set").value_or(false);
    settings.apiKeyLastFour = row.text("api_key_last_four");
    settings.webhookKeySet = row.boolean("webhook_key_set").value_or(false);
    return settings;
}

// SettingsForm also compares two of these maps to tell whether the writable columns differ, so a
// column left out here would be missed by that comparison as well as by the save.
Json TelnyxSettings::toMap() const {
    Json map = Json::object();
    map["connection_id"] = textOrNull(connectionId);
    map["messaging_profile_id"] = textOrNull(messagingProfileId);
    map["outbound_voice_profile_id"] = textOrNull(outboundVoiceProfileId);
    map["default_caller_id"] = textOrNull(defaultCallerId);
    map["recording_enabled"] = recordingEnabled;
    map["recording_announcement"] = recordingAnnouncement;
    map["recording_retention_days"] = recordingRetentionDays;
    map["dlc_brand_id"] = textOrNull(dlcBrandId);
    map["dlc_campaign_id"] = textOrNull(dlcCampaignId);
    map["dlc_status"] = dlcStatus.toStdString();
    // No limit is written as an explicit null, which keeps it apart from a limit of 0.
    map["spend_limit"] = spendLimit ? Json(*spendLimit) : Json(nullptr);
    map["quiet_hours_enabled"] = quietHoursEnabled;
    return map;
}

}  // namespace zelmo
