/*
 * Reads the envelope of a bye request and passes its "params" object to ReceiveByeParams; without
 * that object, params stays unset while the other fields are still read.
 */
#include "ringlane/model/verto/receive/receive_bye_message.h"

#include "core/data/row_reader.h"

namespace zelmo::ringlane {

ReceiveByeMessage ReceiveByeMessage::fromJson(const Json& json) {
    const RowReader row(json, QStringLiteral("bye"));
    ReceiveByeMessage message;
    message.jsonrpc = row.text("jsonrpc");
    message.id = row.integer("id");
    message.method = row.text("method");
    if (const auto params = row.object("params")) {
        message.params = ReceiveByeParams::fromJson(params->json());
    }
    return message;
}

}  // namespace zelmo::ringlane
