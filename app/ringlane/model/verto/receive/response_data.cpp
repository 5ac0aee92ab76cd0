#include "ringlane/model/verto/receive/response_data.h"

#include "ringlane/utils/json_reader.h"

namespace zelmo::ringlane {

ResponseData ResponseData::fromJson(const Json& json) {
    JsonReader::requireObject(json, "response");
    ResponseData data;
    data.id = JsonReader::text(json, "id");
    data.status = JsonReader::text(json, "status");
    if (const Json* output = JsonReader::list(json, "output")) {
        data.output = *output;
    }
    return data;
}

}  // namespace zelmo::ringlane
