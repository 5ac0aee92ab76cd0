/*
 * Times are converted to UTC before printing, so 15:00 at +02:00 becomes 13:00:00.000Z; an absent
 * value becomes JSON null.
 */
#include "row_values.h"

namespace zelmo::test {

Json timeOrNull(const std::optional<QDateTime>& time) {
    return time ? Json(time->toUTC().toString(Qt::ISODateWithMs).toStdString()) : Json(nullptr);
}

Json nameOrNull(const std::optional<QString>& name, const char* key) {
    return name ? Json{{key, name->toStdString()}} : Json(nullptr);
}

}  // namespace zelmo::test
