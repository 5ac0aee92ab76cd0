/*
 * Builds a profile from a database row and defines when two profiles count as the same. Only the
 * id is required; the other columns fall back to a default or to none. Equality and hash look at
 * the same seven fields, so a new last-seen time alone leaves a profile equal to its former self.
 */
#include "features/auth/domain/profile.h"

#include "core/data/row_reader.h"

#include <QHashFunctions>

namespace zelmo {
namespace {

QString displayName(const RowReader& row) {
    // A name made up only of spaces counts as missing, so the e-mail is shown instead.
    if (const auto name = row.text("full_name")) {
        if (const QString trimmed = name->trimmed(); !trimmed.isEmpty()) {
            return trimmed;
        }
    }
    return row.text("email").value_or(QStringLiteral("Unnamed user"));
}

bool isBlank(const std::optional<QString>& text) {
    return !text || text->trimmed().isEmpty();
}

}  // namespace

Profile Profile::fromMap(const Json& json) {
    const RowReader row(json, QStringLiteral("profiles"));
    const std::optional<RowReader> embeddedNumber = row.object("phone_numbers");
    // Designated initialisers must follow the order in which Fields declares its members, so a new
    // field goes in the same place in both. A missing role becomes member, a missing presence
    // offline, and a missing "is_active" true.
    return Profile(Fields{
        .id = row.requiredText("id"),
        .fullName = displayName(row),
        .email = row.text("email").value_or(QString()),
        .role = AppRole::fromWire(row.text("role")),
        .avatarUrl = row.text("avatar_url"),
        .extension = row.text("extension"),
        // Unlike roles and presence there is no sensible default: an unknown type is no type.
        .agentType = row.wire<AgentType>("agent_type"),
        .contactNumber = row.text("contact_number"),
        .address = row.text("address"),
        .presence = AgentPresence::fromWire(row.text("presence")),
        .telnyxCredentialId = row.text("telnyx_credential_id"),
        .sipUsername = row.text("sip_username"),
        .assignedNumberId = row.text("assigned_number_id"),
        .phoneNumber = embeddedNumber ? embeddedNumber->text("phone_number") : std::nullopt,
        .isActive = row.boolean("is_active").value_or(true),
        .lastSeenAt = row.timestamp("last_seen_at"),
    });
}

bool Profile::hasSoftphone() const {
    // An id of only spaces counts as no softphone, just like an absent one.
    return !isBlank(m.telnyxCredentialId);
}

Profile Profile::copyWith(AgentPresence presence) const {
    // Changes a copy, so this profile and references handed out by its getters stay as they are.
    Fields fields = m;
    fields.presence = presence;
    return Profile(std::move(fields));
}

bool operator==(const Profile& a, const Profile& b) {
    // A field added here may also go into hash, but one used in hash must be compared here, or
    // equal profiles could hash differently.
    return a.m.id == b.m.id && a.m.fullName == b.m.fullName && a.m.role == b.m.role &&
           a.m.presence == b.m.presence && a.m.isActive == b.m.isActive &&
           a.m.assignedNumberId == b.m.assignedNumberId && a.m.telnyxCredentialId == b.m.telnyxCredentialId;
}

std::size_t Profile::hash() const {
    // An absent text hashes apart from an empty one, matching equality.
    const auto optionalHash = [](const std::optional<QString>& text) {
        return text ? qHash(*text, 1) : std::size_t{0};
    };
    return qHashMulti(0, m.id, m.fullName, m.role.index(), m.presence.index(), m.isActive,
                      optionalHash(m.assignedNumberId), optionalHash(m.telnyxCredentialId));
}

}  // namespace zelmo
