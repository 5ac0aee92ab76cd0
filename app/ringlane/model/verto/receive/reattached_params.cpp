#include "ringlane/model/verto/receive/reattached_params.h"

#include "ringlane/utils/json_reader.h"

namespace zelmo::ringlane {

ReattachedParams ReattachedParams::fromJson(const Json& json) {
    ReattachedParams params;
    if (const Json* list = JsonReader::list(json, "reattached_sessions")) {
        params.reattachedSessions = *list;
    }
    return params;
}

Json ReattachedParams::toJson() const {
    return Json{{"reattached_sessions", reattachedSessions.value_or(Json(nullptr))}};
}

}  // namespace zelmo::ringlane
