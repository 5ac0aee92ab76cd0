#include "ringlane/model/verto/send/custom_header.h"

#include "ringlane/utils/json_reader.h"

namespace zelmo::ringlane {

CustomHeader CustomHeader::fromJson(const Json& json) {
    JsonReader::requireObject(json, "custom header");
    return CustomHeader{JsonReader::text(json, "name").value_or(QString()),
                        JsonReader::text(json, "value").value_or(QString())};
}

}  // namespace zelmo::ringlane
