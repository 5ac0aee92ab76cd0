/*
 * Builds, encodes and decodes the dialog object that call requests carry. The two factories decide
 * which fields are set, and toJson turns that choice into real values, nulls or missing keys.
 * Setting a field to an empty value therefore gives a different frame from leaving it unset.
 * fromJson reads the same keys back.
 */
#include "ringlane/model/verto/send/dialog_params.h"

#include "ringlane/model/verto/send/custom_header.h"
#include "core/data/row_reader.h"

namespace zelmo::ringlane {
namespace {

// Maps an unset optional to JSON null and converts a QString to UTF-8 first; other types, here
// bool, go in directly.
template <typename T>
Json orNull(const std::optional<T>& value) {
    if (!value) {
        return nullptr;
    }
    if constexpr (std::is_same_v<T, QString>) {
        return value->toStdString();
    } else {
        return *value;
    }
}

}  // namespace

DialogParams DialogParams::forCall(QString callId, QString callerName, QString callerNumber, QString clientState,
                                   QString destination) {
    DialogParams params;
    params.attach = false;
    params.audio = true;
    params.callID = std::move(callId);
    params.callerIdName = std::move(callerName);
    params.callerIdNumber = std::move(callerNumber);
    params.clientState = std::move(clientState);
    params.destinationNumber = std::move(destination);
    // Set to an empty text on purpose: it is written as "", where an unset field would give null.
    params.remoteCallerIdName = QString();
    params.screenShare = false;
    params.useStereo = false;
    // Empty but set, so both this list and the custom headers are written as []. The codec list
    // stays unset and its key is left out.
    params.userVariables = Json::array();
    params.customHeaders = Headers{};
    params.video = false;
    return params;
}

DialogParams DialogParams::forMediaUpdate(QString callId) {
    // Encodes to 12 keys: the call id, an empty "custom_headers" list and ten nulls.
    // "userVariables" and "preferred_codecs" do not appear.
    DialogParams params;
    params.callID = std::move(callId);
    params.customHeaders = Headers{};
    return params;
}

Json DialogParams::toJson() const {
    Json json;
    json["attach"] = orNull(attach);
    json["audio"] = orNull(audio);
    json["callID"] = callID.toStdString();
    json["caller_id_name"] = orNull(callerIdName);
    json["caller_id_number"] = orNull(callerIdNumber);
    json["clientState"] = orNull(clientState);
    json["destination_number"] = orNull(destinationNumber);
    json["remote_caller_id_name"] = orNull(remoteCallerIdName);
    json["screenShare"] = orNull(screenShare);
    json["useStereo"] = orNull(useStereo);
    if (userVariables) {
        json["userVariables"] = *userVariables;
    }
    if (customHeaders) {
        Json headers = Json::array();
        // The list may hold the same name more than once; each pair becomes its own object, in
        // list order.
        for (const auto& [name, value] : *customHeaders) {
            headers.push_back(CustomHeader{name, value}.toJson());
        }
        json["custom_headers"] = std::move(headers);
    }
    if (preferredCodecs) {
        json["preferred_codecs"] = *preferredCodecs;
    }
    json["video"] = orNull(video);
    return json;
}

DialogParams DialogParams::fromJson(const Json& json) {
    const RowReader row(json, QStringLiteral("dialogParams"));
    DialogParams params;
    params.attach = row.boolean("attach");
    params.audio = row.boolean("audio");
    // An absent call id becomes an empty text, so callers that need one must check for that.
    params.callID = row.text("callID").value_or(QString());
    params.callerIdName = row.text("caller_id_name");
    params.callerIdNumber = row.text("caller_id_number");
    params.clientState = row.text("clientState");
    params.destinationNumber = row.text("destination_number");
    params.remoteCallerIdName = row.text("remote_caller_id_name");
    params.screenShare = row.boolean("screenShare");
    params.useStereo = row.boolean("useStereo");
    if (const Json* list = row.list("userVariables")) {
        params.userVariables = *list;
    }
    // Set before the key is looked at, so a dialog decoded without "custom_headers" writes [] when
    // encoded again. An absent "userVariables" stays unset instead.
    params.customHeaders = Headers{};
    if (const Json* list = row.list("custom_headers")) {
        for (const Json& header : *list) {
            const CustomHeader parsed = CustomHeader::fromJson(header);
            params.customHeaders->emplace_back(parsed.name, parsed.value);
        }
    }
    // The has test must come first, because the pointer from list is dereferenced here without the
    // null test that the other two lists get.
    if (row.has("preferred_codecs")) {
        row.objects("preferred_codecs");  // every codec must be an object
        params.preferredCodecs = *row.list("preferred_codecs");
    }
    params.video = row.boolean("video");
    return params;
}

}  // namespace zelmo::ringlane
