#include "features/auth/domain/profile.h"

#include "core/errors/row_type_error.h"

#include <QHashFunctions>

namespace zelmo {
namespace {

// Column readers: a missing or null column is absent; any other value must have the column's type.
const Json* column(const Json& row, const char* key) {
    const auto it = row.find(key);
    return it == row.end() || it->is_null() ? nullptr : &*it;
}

std::optional<QString> optionalText(const Json& row, const char* key) {
    const Json* value = column(row, key);
    if (!value) {
        return std::nullopt;
    }
    if (!value->is_string()) {
        throw RowTypeError(QString::fromLatin1(key), QStringLiteral("text"));
    }
    return QString::fromStdString(value->get<std::string>());
}

QString requiredText(const Json& row, const char* key) {
    auto value = optionalText(row, key);
    if (!value) {
        throw RowTypeError(QString::fromLatin1(key), QStringLiteral("text"));
    }
    return *std::move(value);
}

bool boolOr(const Json& row, const char* key, bool fallback) {
    const Json* value = column(row, key);
    if (!value) {
        return fallback;
    }
    if (!value->is_boolean()) {
        throw RowTypeError(QString::fromLatin1(key), QStringLiteral("a boolean"));
    }
    return value->get<bool>();
}

const Json* optionalObject(const Json& row, const char* key) {
    const Json* value = column(row, key);
    if (value && !value->is_object()) {
        throw RowTypeError(QString::fromLatin1(key), QStringLiteral("an object"));
    }
    return value;
}

// A timestamp that does not parse is treated as unknown rather than failing the whole row.
std::optional<QDateTime> optionalLocalTime(const Json& row, const char* key) {
    const auto text = optionalText(row, key);
    if (!text) {
        return std::nullopt;
    }
    const QDateTime parsed = QDateTime::fromString(*text, Qt::ISODateWithMs);
    return parsed.isValid() ? std::optional(parsed.toLocalTime()) : std::nullopt;
}

QString displayName(const Json& row) {
    if (const auto name = optionalText(row, "full_name")) {
        if (const QString trimmed = name->trimmed(); !trimmed.isEmpty()) {
            return trimmed;
        }
    }
    return optionalText(row, "email").value_or(QStringLiteral("Unnamed user"));
}

bool isBlank(const std::optional<QString>& text) {
    return !text || text->trimmed().isEmpty();
}

}  // namespace

Profile Profile::fromMap(const Json& row) {
    if (!row.is_object()) {
        throw RowTypeError(QStringLiteral("profiles"), QStringLiteral("an object"));
    }
    const Json* embeddedNumber = optionalObject(row, "phone_numbers");
    return Profile(Fields{
        .id = requiredText(row, "id"),
        .fullName = displayName(row),
        .email = optionalText(row, "email").value_or(QString()),
        .role = AppRole::fromWire(optionalText(row, "role")),
        .avatarUrl = optionalText(row, "avatar_url"),
        .extension = optionalText(row, "extension"),
        .agentType = AgentType::fromWire(optionalText(row, "agent_type")),
        .contactNumber = optionalText(row, "contact_number"),
        .address = optionalText(row, "address"),
        .presence = AgentPresence::fromWire(optionalText(row, "presence")),
        .telnyxCredentialId = optionalText(row, "telnyx_credential_id"),
        .sipUsername = optionalText(row, "sip_username"),
        .assignedNumberId = optionalText(row, "assigned_number_id"),
        .phoneNumber = embeddedNumber ? optionalText(*embeddedNumber, "phone_number") : std::nullopt,
        .isActive = boolOr(row, "is_active", true),
        .lastSeenAt = optionalLocalTime(row, "last_seen_at"),
    });
}

bool Profile::hasSoftphone() const {
    return !isBlank(m.telnyxCredentialId);
}

Profile Profile::copyWith(AgentPresence presence) const {
    Fields fields = m;
    fields.presence = presence;
    return Profile(std::move(fields));
}

bool operator==(const Profile& a, const Profile& b) {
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
