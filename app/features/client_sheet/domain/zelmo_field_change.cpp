/*
 * Gives history values that carry nothing to read one common placeholder, and passes other text
 * through unchanged.
 */
#include "features/client_sheet/domain/zelmo_field_change.h"

namespace zelmo {

QString ZelmoFieldChange::_display(const std::optional<QString>& value) {
    if (!value || value->isEmpty() || *value == QLatin1String("null")) {
        return QStringLiteral("(blank)");
    }
    return *value;
}

}  // namespace zelmo
