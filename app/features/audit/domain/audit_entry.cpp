/*
 * Reads one audit row into an entry and derives how the entry is presented. fromMap() fills the
 * fields; label(), tone(), mark() and icon() are worked out from `action` at each call, so nothing
 * derived is stored that could fall out of step with it. The target's name comes from the recorded
 * values instead.
 */
#include "features/audit/domain/audit_entry.h"

#include "core/data/row_reader.h"
#include "features/audit/domain/audit_changes.h"

#include <array>

namespace zelmo {
namespace {

// Whole action names, compared exactly by isSensitive(). The size is written out and must equal
// the number of names: one name too many does not compile, but one too few leaves a null pointer
// in the list.
constexpr std::array<const char*, 12> kSensitive{
    "play_recording", "listen_call",    "whisper_call",          "barge_call",
    "hangup_call",    "buy_number",     "release_number",        "delete_user",
    "bulk_sms",       "attendance_correction", "update_smtp_settings", "update_telnyx_settings"};

// The recorded values are whatever the writer stored; only an object has fields to show.
std::optional<Json> object(const RowReader& reader, const char* key) {
    const Json& row = reader.json();
    const auto value = row.find(key);
    if (value == row.end() || !value->is_object()) {
        return std::nullopt;
    }
    return *value;
}

}  // namespace

AuditEntry AuditEntry::fromMap(const Json& row, const QDateTime& now) {
    const RowReader reader(row, QStringLiteral("audit_logs"));
    AuditEntry entry;
    // Only the id is required. A missing action or entity type becomes an empty text, a missing
    // time becomes the caller's `now`, and the remaining fields stay none.
    entry.id = reader.requiredText("id");
    entry.action = reader.text("action").value_or(QString());
    entry.entityType = reader.text("entity_type").value_or(QString());
    entry.createdAt = reader.timestamp("created_at").value_or(now);
    entry.entityId = reader.text("entity_id");
    entry.fullName = reader.embeddedText("user", "full_name");
    entry.email = reader.embeddedText("user", "email");
    entry.oldValue = object(reader, "old_value");
    entry.newValue = object(reader, "new_value");
    entry.ipAddress = reader.text("ip_address");
    entry.userAgent = reader.text("user_agent");
    return entry;
}

bool AuditEntry::isSensitive() const {
    for (const char* sensitive : kSensitive) {
        if (action == QLatin1String(sensitive)) {
            return true;
        }
    }
    return false;
}

// "delete_user" reads "Delete user". An action with nothing but "_" and blanks is returned
// unchanged, which also keeps text[0] from being read on an empty string.
QString AuditEntry::label() const {
    QString text = QString(action).replace(QLatin1Char('_'), QLatin1Char(' ')).trimmed();
    if (text.isEmpty()) {
        return action;
    }
    text[0] = text[0].toUpper();
    return text;
}

Tone AuditEntry::tone() const {
    // Sensitivity is tested before the prefix, so "delete_user", which meets both, is a Warning,
    // while "delete_contact" would be Danger.
    if (isSensitive()) {
        return Tone::Warning;
    }
    if (action.startsWith(QLatin1String("delete"))) {
        return Tone::Danger;
    }
    return Tone::Info;
}

// Some actions are known by their whole name, the rest by how they begin, so
// "update_smtp_settings" is an edit without being listed. The mark is chosen apart from the tone:
// "delete_user" has Mark::remove although its tone is Warning.
AuditEntry::Mark AuditEntry::mark() const {
    const auto is = [this](std::initializer_list<const char*> actions) {
        for (const char* one : actions) {
            if (action == QLatin1String(one)) {
                return true;
            }
        }
        return false;
    };
    if (is({"play_recording", "listen_call"})) {
        return Mark::listen;
    }
    if (is({"whisper_call"})) {
        return Mark::whisper;
    }
    if (is({"barge_call", "hangup_call"})) {
        return Mark::hangUp;
    }
    if (is({"buy_number"})) {
        return Mark::buy;
    }
    if (is({"release_number"})) {
        return Mark::release;
    }
    if (is({"send_confirmation", "send_test_email"})) {
        return Mark::mailOut;
    }
    if (is({"bulk_sms"})) {
        return Mark::campaign;
    }
    if (is({"attendance_correction"})) {
        return Mark::correction;
    }
    if (action.startsWith(QLatin1String("create"))) {
        return Mark::create;
    }
    if (action.startsWith(QLatin1String("delete"))) {
        return Mark::remove;
    }
    if (action.startsWith(QLatin1String("update"))) {
        return Mark::edit;
    }
    return Mark::other;
}

QString AuditEntry::icon() const {
    switch (mark()) {
    case Mark::listen:
        return QStringLiteral("headphones");
    case Mark::whisper:
        return QStringLiteral("record_voice_over");
    case Mark::hangUp:
        return QStringLiteral("call_end");
    case Mark::buy:
        return QStringLiteral("add_shopping_cart");
    case Mark::release:
        return QStringLiteral("remove_shopping_cart");
    case Mark::mailOut:
        return QStringLiteral("outgoing_mail");
    case Mark::campaign:
        return QStringLiteral("campaign");
    case Mark::correction:
        return QStringLiteral("edit_calendar");
    case Mark::create:
        return QStringLiteral("add_circle_outline");
    case Mark::remove:
        return QStringLiteral("delete");
    case Mark::edit:
        return QStringLiteral("edit");
    // Leaves the switch for the general icon, so the function returns a name on every path.
    case Mark::other:
        break;
    }
    return QStringLiteral("bolt");
}

std::optional<QString> AuditEntry::targetName() const {
    // The older values go first. Both arguments have the same type, so swapping them would still
    // compile but would prefer a renamed target's old name.
    return AuditChanges::targetName(oldValue, newValue);
}

}  // namespace zelmo
