#include "provider/failure_script_endpoint.h"

namespace zelmo::telsim {
namespace {

constexpr int kLongestDelayMs = 60000;
constexpr int kMostRequests = 10000;

bool integerIn(const Json& value, int lowest, int highest) {
    return value.is_number_integer() && value.get<long long>() >= lowest && value.get<long long>() <= highest;
}

}  // namespace

QCoro::Task<ProviderResponse> FailureScriptEndpoint::handle(ProviderRequest request) {
    const Json& body = request.json;
    const Json path = body.is_object() ? body.value("path", Json()) : Json();
    const Json count = body.is_object() ? body.value("count", Json(1)) : Json();
    const Json status = body.is_object() ? body.value("status", Json()) : Json();
    const Json delay = body.is_object() ? body.value("delay_ms", Json(0)) : Json();
    if (!path.is_string() || !path.get<std::string>().starts_with('/') || !integerIn(count, 1, kMostRequests) ||
        !(status.is_null() || integerIn(status, 100, 599)) || !integerIn(delay, 0, kLongestDelayMs)) {
        co_return ProviderResponse::invalidBody(
            QStringLiteral("Expected {\"path\": \"/…\", \"count\": 1…10000, \"status\": 100…599 (optional), "
                           "\"delay_ms\": 0…60000 (optional)}."));
    }
    ScriptedFailures::Failure failure;
    if (!status.is_null()) {
        failure.status = status.get<int>();
    }
    failure.delay = std::chrono::milliseconds(delay.get<int>());
    m_failures.script(QString::fromStdString(path.get<std::string>()), count.get<int>(), failure);
    co_return ProviderResponse::data(body, 201);
}

}  // namespace zelmo::telsim
