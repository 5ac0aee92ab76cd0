/*
 * Reads the details of a bye request and names its cause. The cause text is not taken from the
 * JSON: fromJson() reads only the code, and derivedCause() looks up a name for it unless the field
 * was set otherwise. toJson() writes that derived name beside the code.
 */
#include "ringlane/model/verto/receive/receive_bye_params.h"

#include "core/data/json_values.h"
#include "core/data/row_reader.h"

#include <map>

namespace zelmo::ringlane {
namespace {

// Keeps an unset number apart from 0, which is written as 0.
Json integerOrNull(const std::optional<qint64>& value) {
    return value ? Json(*value) : Json(nullptr);
}

}  // namespace

QString ReceiveByeParams::causeForCode(std::optional<qint64> causeCode) {
    static const std::map<qint64, const char*> causes{
        {1, "UNALLOCATED_NUMBER"},       {16, "NORMAL_CLEARING"},          {17, "USER_BUSY"},
        {21, "CALL_REJECTED"},           {41, "NORMAL_TEMPORARY_FAILURE"}, {88, "INCOMPATIBLE_DESTINATION"},
        {96, "MANDATORY_IE_MISSING"},    {102, "RECOVERY_ON_TIMER_EXPIRE"}, {487, "ORIGINATOR_CANCEL"},
        {602, "ALLOTTED_TIMEOUT"},       {608, "INVALID_GATEWAY"}};
    // A missing code and one outside the table end alike: 17 gives "USER_BUSY", 5 or nullopt gives
    // "UNKNOWN_CAUSE".
    const auto it = causeCode ? causes.find(*causeCode) : causes.end();
    return QString::fromLatin1(it == causes.end() ? "UNKNOWN_CAUSE" : it->second);
}

QString ReceiveByeParams::derivedCause() const {
    // A cause that is set wins over the code, even if the two disagree.
    return cause.value_or(causeForCode(causeCode));
}

ReceiveByeParams ReceiveByeParams::fromJson(const Json& json) {
    const RowReader row(json, QStringLiteral("params"));
    ReceiveByeParams params;
    params.callID = row.text("callID");
    params.sipCallId = row.text("sip_call_id");
    params.sipCode = row.integer("sipCode");
    params.causeCode = row.integer("causeCode");
    params.sipReason = row.text("sipReason");
    return params;
}

Json ReceiveByeParams::toJson() const {
    Json json;
    json["callID"] = textOrNull(callID);
    json["sip_call_id"] = textOrNull(sipCallId);
    json["sipCode"] = integerOrNull(sipCode);
    json["causeCode"] = integerOrNull(causeCode);
    // Never null, unlike the keys around it, since the lookup has a fallback name.
    json["cause"] = derivedCause().toStdString();
    json["sipReason"] = textOrNull(sipReason);
    return json;
}

}  // namespace zelmo::ringlane
