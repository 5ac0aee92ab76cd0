/*
 * Decodes a response object into its id, its status and an unparsed output list.
 */
#include "ringlane/model/verto/receive/response_data.h"

#include "core/data/row_reader.h"

namespace zelmo::ringlane {

ResponseData ResponseData::fromJson(const Json& json) {
    const RowReader row(json, QStringLiteral("response"));
    ResponseData data;
    data.id = row.text("id");
    data.status = row.text("status");
    // The list is copied, so the returned data does not depend on the caller's JSON staying alive.
    if (const Json* output = row.list("output")) {
        data.output = *output;
    }
    return data;
}

}  // namespace zelmo::ringlane
