/*
 * Decodes a custom header, reading an absent name or value as an empty text.
 */
#include "ringlane/model/verto/send/custom_header.h"

#include "core/data/row_reader.h"

namespace zelmo::ringlane {

CustomHeader CustomHeader::fromJson(const Json& json) {
    const RowReader row(json, QStringLiteral("custom header"));
    return CustomHeader{row.text("name").value_or(QString()), row.text("value").value_or(QString())};
}

}  // namespace zelmo::ringlane
