#pragma once

#include "base/json.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

namespace zelmo {

// One message of the mailbox ("voicemails"), as the mailbox shows it. The backend fills the
// transcription and the automated results; the application only reads them.
struct Voicemail {
    QString id;
    QString fromNumber;
    QString status = QStringLiteral("new");  // the application writes "completed" and "archived"
    QDateTime createdAt;                     // local time
    bool isRead = false;
    bool isArchived = false;
    bool callbackRequired = false;
    std::optional<QString> transcriptionText;
    std::optional<QString> aiSummary;
    std::optional<QString> aiCategory;
    std::optional<QString> aiPriority;
    std::optional<QString> sentiment;
    std::optional<QString> contactName;  // the "name" of the "contacts" object, when it is one
    // Where the backend's automated processing stands: pending, queued, transcribing, analyzing,
    // completed or failed (then with the reason in lastError).
    QString processingStatus = QStringLiteral("pending");
    std::optional<QString> lastError;
    std::optional<double> transcriptionConfidence;
    Json aiActionItems = Json::array();  // objects with a "description", or plain values

    // Strict: a column of another type than above, a missing id, or a missing or unreadable
    // "created_at" throws RowTypeError. A "contacts" value that is not an object gives no name.
    static Voicemail fromMap(const Json& row);

    // The trimmed contact name, or "Unknown caller".
    QString displayName() const;
    // One line per suggested action: an object's "description" (when present and not null), a text
    // as itself, anything else as its JSON text.
    QStringList actionItemLines() const;
    bool isCompleted() const { return status == QLatin1String("completed"); }
    // The caller asked to be called back and the message is not yet marked completed.
    bool needsCallback() const { return callbackRequired && !isCompleted(); }
    bool processingFailed() const { return processingStatus == QLatin1String("failed"); }
    // What the list says under the number: the summary, else whether processing failed or is still due.
    QString summaryLine() const;

    bool operator==(const Voicemail&) const = default;
};

}  // namespace zelmo
