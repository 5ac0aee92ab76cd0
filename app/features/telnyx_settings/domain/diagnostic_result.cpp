/*
 * Reads one diagnostics check out of a JSON object, and a check without an "ok" value counts as
 * not passed.
 */
#include "features/telnyx_settings/domain/diagnostic_result.h"

#include "core/data/row_reader.h"

namespace zelmo {

DiagnosticResult DiagnosticResult::fromMap(const Json& map) {
    const RowReader row(map, QStringLiteral("diagnostic"));
    return DiagnosticResult{row.text("name").value_or(QString()), row.boolean("ok").value_or(false),
                            row.text("detail").value_or(QString())};
}

}  // namespace zelmo
