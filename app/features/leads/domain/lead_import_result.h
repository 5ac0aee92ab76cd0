#pragma once

#include "core/errors/app_failure.h"

#include <QString>

#include <optional>
#include <vector>

namespace zelmo {

// What an import did: the new batch, its counts, and the rows that were not imported in sheet order.
struct LeadImportResult {
    // A row that did not become a lead: its number in the sheet (the header is row 1) and why.
    struct RowError {
        int row = 0;
        QString reason;
        bool operator==(const RowError&) const = default;
    };

    QString batchId;
    int imported = 0;
    int duplicates = 0;
    int dnc = 0;
    std::vector<RowError> errors;
    // Set when the batch row could not be given its counts and errors, even after retrying. The leads
    // exist all the same, so the result is still worth showing (and importing again would assign
    // them twice).
    std::optional<AppFailure> batchUpdateFailure;

    static QString noPhoneReason() { return QStringLiteral("No phone number"); }
    static QString unknownAnswerReason() { return QStringLiteral("Unknown import result"); }
    // Phone "<trimmed phone>" is not dialable
    static QString notDialableReason(const QString& trimmedPhone) {
        return QStringLiteral("Phone \"%1\" is not dialable").arg(trimmedPhone);
    }
};

}  // namespace zelmo
