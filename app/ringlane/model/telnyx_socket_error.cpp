/*
 * Reads the server's error object through a RowReader, filling in defaults for absent keys so that
 * callers need no optionals.
 */
#include "ringlane/model/telnyx_socket_error.h"

#include "core/data/row_reader.h"

namespace zelmo::ringlane {

TelnyxSocketError TelnyxSocketError::fromJson(const Json& json) {
    const RowReader row(json, QStringLiteral("error"));
    return TelnyxSocketError{row.integer("code").value_or(0), row.text("message").value_or(QString())};
}

}  // namespace zelmo::ringlane
