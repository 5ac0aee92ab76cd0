#include "ringlane/model/telnyx_socket_error.h"

#include "ringlane/utils/json_reader.h"

namespace zelmo::ringlane {

TelnyxSocketError TelnyxSocketError::fromJson(const Json& json) {
    JsonReader::requireObject(json, "error");
    return TelnyxSocketError{JsonReader::integer(json, "code").value_or(0),
                             JsonReader::text(json, "message").value_or(QString())};
}

}  // namespace zelmo::ringlane
