/*
 * Carries the list of reattached sessions through without interpreting its elements.
 */
#include "ringlane/model/verto/receive/reattached_params.h"

#include "core/data/row_reader.h"

namespace zelmo::ringlane {

ReattachedParams ReattachedParams::fromJson(const Json& json) {
    const RowReader row(json, QStringLiteral("params"));
    ReattachedParams params;
    if (const Json* list = row.list("reattached_sessions")) {
        params.reattachedSessions = *list;
    }
    return params;
}

Json ReattachedParams::toJson() const {
    // The key is written in every case: an unset list becomes null, while an empty list stays [].
    return Json{{"reattached_sessions", reattachedSessions.value_or(Json(nullptr))}};
}

}  // namespace zelmo::ringlane
