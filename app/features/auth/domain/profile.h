#pragma once

#include "base/json.h"
#include "features/auth/domain/agent_presence.h"
#include "features/auth/domain/agent_type.h"
#include "features/auth/domain/app_role.h"

#include <QDateTime>
#include <QString>

#include <cstddef>
#include <functional>
#include <optional>

namespace zelmo {

// A user's row of "profiles": the signed-in user's own, or one of a user list.
class Profile {
public:
    // The columns every profile read selects; the assigned number comes embedded through its foreign key.
    static constexpr const char* kSelectColumns =
        "id, full_name, email, role, avatar_url, extension, agent_type, contact_number, presence, "
        "telnyx_credential_id, sip_username, assigned_number_id, is_active, last_seen_at, "
        "phone_numbers!profiles_assigned_number_fkey(phone_number)";

    struct Fields {
        QString id;
        QString fullName;
        QString email;
        AppRole role = AppRole::member;
        std::optional<QString> avatarUrl;
        std::optional<QString> extension;
        std::optional<AgentType> agentType;
        std::optional<QString> contactNumber;
        std::optional<QString> address;
        AgentPresence presence = AgentPresence::offline;
        std::optional<QString> telnyxCredentialId;
        std::optional<QString> sipUsername;
        std::optional<QString> assignedNumberId;
        std::optional<QString> phoneNumber;
        bool isActive = true;
        std::optional<QDateTime> lastSeenAt;  // local time
    };

    explicit Profile(Fields fields) : m(std::move(fields)) {}

    // Reads a row; throws RowTypeError when a column holds a value of the wrong type.
    static Profile fromMap(const Json& row);

    const QString& id() const { return m.id; }
    const QString& fullName() const { return m.fullName; }
    const QString& email() const { return m.email; }
    AppRole role() const { return m.role; }
    const std::optional<QString>& avatarUrl() const { return m.avatarUrl; }
    const std::optional<QString>& extension() const { return m.extension; }
    const std::optional<AgentType>& agentType() const { return m.agentType; }
    const std::optional<QString>& contactNumber() const { return m.contactNumber; }
    const std::optional<QString>& address() const { return m.address; }
    AgentPresence presence() const { return m.presence; }
    const std::optional<QString>& telnyxCredentialId() const { return m.telnyxCredentialId; }
    const std::optional<QString>& sipUsername() const { return m.sipUsername; }
    const std::optional<QString>& assignedNumberId() const { return m.assignedNumberId; }
    const std::optional<QString>& phoneNumber() const { return m.phoneNumber; }
    bool isActive() const { return m.isActive; }
    const std::optional<QDateTime>& lastSeenAt() const { return m.lastSeenAt; }

    bool hasSoftphone() const;
    Profile copyWith(AgentPresence presence) const;

    // Only the fields that decide what the session and the softphone do take part in equality.
    friend bool operator==(const Profile& a, const Profile& b);
    std::size_t hash() const;

private:
    Fields m;
};

}  // namespace zelmo

template <>
struct std::hash<zelmo::Profile> {
    std::size_t operator()(const zelmo::Profile& profile) const { return profile.hash(); }
};
