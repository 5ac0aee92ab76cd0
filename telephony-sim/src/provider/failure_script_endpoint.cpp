/*
 * Turns a JSON body into a failure script and registers it for a path. parse() either returns a
 * complete script or nothing, so a body with one bad field changes nothing. On success the body is
 * echoed as received, without the defaults filled in.
 */
#include "provider/failure_script_endpoint.h"

namespace zelmo::telsim {
namespace {

// These limits are also written out as text in expectedShape(), so change both together.
constexpr int kLongestDelayMs = 60000;
constexpr int kMostRequests = 10000;
constexpr std::size_t kLongestDetail = 2000;

// The comparison uses long long so that a large number is refused instead of wrapping: 4294967297
// cut to a 32-bit int would pass as 1. A number written as 1.0 is not an integer here and is
// refused.
bool integerIn(const Json& value, int lowest, int highest) {
    return value.is_number_integer() && value.get<long long>() >= lowest && value.get<long long>() <= highest;
}

}  // namespace

QString FailureScriptEndpoint::expectedShape() {
    return QStringLiteral("Expected {\"path\": \"/…\", \"count\": 1…10000, \"status\": 100…599 (optional), \"detail\": text "
                          "(optional), \"delay_ms\": 0…60000 (optional), \"apply_late\": boolean (optional), \"drop\": "
                          "boolean (optional)}.");
}

std::optional<FailureScriptEndpoint::Script> FailureScriptEndpoint::parse(const Json& body) {
    if (!body.is_object()) {
        return std::nullopt;
    }
    const Json path = body.value("path", Json());
    const Json count = body.value("count", Json(1));
    const Json status = body.value("status", Json());
    const Json detail = body.value("detail", Json(""));
    const Json delay = body.value("delay_ms", Json(0));
    const Json applyLate = body.value("apply_late", Json(false));
    const Json drop = body.value("drop", Json(false));
    // Each type is tested before its value is read, since get() throws on a mismatch. An explicit
    // null is accepted for the status, where it means absent, but refused for the other fields.
    // The detail limit counts UTF-8 bytes, not characters.
    if (!path.is_string() || !path.get<std::string>().starts_with('/') || !integerIn(count, 1, kMostRequests) ||
        !(status.is_null() || integerIn(status, 100, 599)) || !detail.is_string() ||
        detail.get<std::string>().size() > kLongestDetail || !integerIn(delay, 0, kLongestDelayMs) ||
        !applyLate.is_boolean() || !drop.is_boolean()) {
        return std::nullopt;
    }
    Script script{QString::fromStdString(path.get<std::string>()), count.get<int>(), {}};
    if (!status.is_null()) {
        script.failure.status = status.get<int>();
    }
    script.failure.delay = std::chrono::milliseconds(delay.get<int>());
    script.failure.detail = QString::fromStdString(detail.get<std::string>());
    script.failure.applyLate = applyLate.get<bool>();
    script.failure.drop = drop.get<bool>();
    return script;
}

QCoro::Task<ProviderResponse> FailureScriptEndpoint::handle(ProviderRequest request) {
    const std::optional<Script> script = parse(request.json);
    if (!script) {
        co_return ProviderResponse::invalidBody(expectedShape());
    }
    m_failures.script(script->path, script->count, script->failure);
    co_return ProviderResponse::data(request.json, 201);
}

}  // namespace zelmo::telsim
