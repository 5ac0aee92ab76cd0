/*
 * Turns a database row into a Voicemail and derives the texts shown for it. fromMap() insists on
 * an id and a creation time; other columns fall back to a default or stay unset, and the display
 * methods choose a wording for what is missing.
 */
#include "features/voicemail/domain/voicemail.h"

#include "core/data/row_reader.h"

namespace zelmo {
namespace {

// Strings come out without JSON quotes, other values as JSON text: "call" gives call, and 5 gives
// 5.
QString textForm(const Json& value) {
    return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString::fromStdString(value.dump());
}

}  // namespace

Voicemail Voicemail::fromMap(const Json& row) {
    const RowReader reader(row, QStringLiteral("voicemails"));
    Voicemail voicemail;
    voicemail.id = reader.requiredText("id");
    voicemail.fromNumber = reader.text("from_number").value_or(QString());
    voicemail.status = reader.text("status").value_or(QStringLiteral("new"));
    reader.text("created_at");  // a text or nothing: a number that happens to read as a date is no timestamp here
    voicemail.createdAt = reader.requiredTimestamp("created_at");
    voicemail.isRead = reader.boolean("is_read").value_or(false);
    voicemail.isArchived = reader.boolean("is_archived").value_or(false);
    voicemail.callbackRequired = reader.boolean("callback_required").value_or(false);
    voicemail.transcriptionText = reader.text("transcription_text");
    voicemail.aiSummary = reader.text("ai_summary");
    voicemail.aiCategory = reader.text("ai_category");
    voicemail.aiPriority = reader.text("ai_priority");
    voicemail.sentiment = reader.text("sentiment");
    voicemail.processingStatus = reader.text("processing_status").value_or(QStringLiteral("pending"));
    voicemail.lastError = reader.text("last_error");
    // A contact that is absent or not an object leaves the name unset. The check also ensures
    // there is an object to read before the result is dereferenced.
    if (reader.has("contacts") && reader.json()["contacts"].is_object()) {
        voicemail.contactName = reader.object("contacts")->text("name");
    }
    voicemail.transcriptionConfidence = reader.decimal("transcription_confidence");
    // A null pointer means there is no list, and the action items stay as they were initialised.
    if (const Json* items = reader.list("ai_action_items")) {
        voicemail.aiActionItems = *items;
    }
    return voicemail;
}

QString Voicemail::displayName() const {
    // Trimming makes a name of blanks count as missing.
    const QString name = contactName.value_or(QString()).trimmed();
    return name.isEmpty() ? QStringLiteral("Unknown caller") : name;
}

QString Voicemail::summaryLine() const {
    // Tests for presence, not content, so an empty summary is returned as it is.
    if (aiSummary) {
        return *aiSummary;
    }
    return processingFailed() ? QStringLiteral("AI processing failed.") : QStringLiteral("Processing message…");
}

QStringList Voicemail::actionItemLines() const {
    QStringList lines;
    for (const Json& item : aiActionItems) {
        // {"description": "Call back"} gives the line Call back, while an object whose description
        // is null or absent is shown whole as JSON. Each item yields exactly one line, in the
        // stored order.
        if (item.is_object() && item.contains("description") && !item["description"].is_null()) {
            lines << textForm(item["description"]);
        } else {
            lines << textForm(item);
        }
    }
    return lines;
}

}  // namespace zelmo
