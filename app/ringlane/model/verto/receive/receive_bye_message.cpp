#include "ringlane/model/verto/receive/receive_bye_message.h"

#include "ringlane/utils/json_reader.h"

namespace zelmo::ringlane {

ReceiveByeMessage ReceiveByeMessage::fromJson(const Json& json) {
    JsonReader::requireObject(json, "bye");
    ReceiveByeMessage message;
    message.jsonrpc = JsonReader::text(json, "jsonrpc");
    message.id = JsonReader::integer(json, "id");
    message.method = JsonReader::text(json, "method");
    if (const Json* params = JsonReader::object(json, "params")) {
        message.params = ReceiveByeParams::fromJson(*params);
    }
    return message;
}

}  // namespace zelmo::ringlane
