/*
 * Reduces a batch row to its id and name, after checking the columns it drops.
 */
#include "features/leads/domain/lead_batch.h"

#include "core/data/row_reader.h"

namespace zelmo {

LeadBatch LeadBatch::fromMap(const Json& row) {
    const RowReader reader(row, QStringLiteral("lead_batches"));
    // Read for their type only.
    reader.text("category_id");
    reader.text("file_name");
    reader.text("created_at");
    for (const char* count : {"total_rows", "imported_rows", "skipped_rows", "error_rows"}) {
        // The value is discarded; the call matters because it throws on a wrong type.
        reader.decimal(count);
    }
    // A batch without a category has no embedded name to check.
    if (const auto category = reader.object("booking_categories")) {
        category->text("name");
    }
    if (const auto uploader = reader.object("uploaded_by")) {
        uploader->text("full_name");
    }
    return LeadBatch{.id = reader.requiredText("id"), .name = reader.text("name").value_or(QString())};
}

}  // namespace zelmo
