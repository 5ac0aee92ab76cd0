/*
 * Reads a fixed set of event headers from JSON and writes the same set back. Both directions walk
 * kNames, so adding a header there covers reading and writing at once.
 */
#include "ringlane/model/verto/receive/variables.h"

#include "core/data/row_reader.h"

#include <array>

namespace zelmo::ringlane {
namespace {

// These are the exact wire keys. The names are plain ASCII, which the fromLatin1 conversions below
// rely on.
constexpr std::array kNames{"Event-Name",           "Core-UUID",          "FreeSWITCH-Hostname",
                            "FreeSWITCH-Switchname", "FreeSWITCH-IPv4",    "FreeSWITCH-IPv6",
                            "Event-Date-Local",     "Event-Date-GMT",     "Event-Date-Timestamp",
                            "Event-Calling-File",   "Event-Calling-Function", "Event-Calling-Line-Number",
                            "Event-Sequence"};

}  // namespace

Variables Variables::fromJson(const Json& json) {
    const RowReader row(json, QStringLiteral("variables"));
    Variables variables;
    // A header outside the table is ignored and does not survive a round trip.
    for (const char* name : kNames) {
        if (auto value = row.text(name)) {
            variables.values.emplace(QString::fromLatin1(name), *value);
        }
    }
    return variables;
}

Json Variables::toJson() const {
    Json json = Json::object();
    for (const char* name : kNames) {
        const auto it = values.find(QString::fromLatin1(name));
        // An absent header is written as null: with only "Core-UUID" stored, the result still has
        // 13 keys, 12 of them null.
        json[name] = it == values.end() ? Json(nullptr) : Json(it->second.toStdString());
    }
    return json;
}

}  // namespace zelmo::ringlane
