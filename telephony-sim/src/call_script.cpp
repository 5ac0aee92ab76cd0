/*
 * Reads a call script from JSON: how the call turns out, after how long, and when it is hung up.
 * Missing members fall back to an answered call with no wait, while an unknown outcome or an unfit
 * duration refuses the whole script.
 */
#include "telephony_sim/call_script.h"

namespace zelmo::telsim {
namespace {

constexpr qint64 kLongestWaitMs = 24LL * 3600 * 1000;

// A missing key gives 0, an unfit value nothing.
std::optional<qint64> duration(const Json& json, const char* key, qint64 unitMs) {
    const auto found = json.find(key);
    if (found == json.end()) {
        return 0;
    }
    // The limit applies after conversion: 90000 s makes 90,000,000 ms, above the 86,400,000 of a
    // day, and is refused.
    if (!found->is_number() || found->get<double>() < 0 || found->get<double>() * unitMs > kLongestWaitMs) {
        return std::nullopt;
    }
    return static_cast<qint64>(found->get<double>() * unitMs);
}

}  // namespace

std::optional<CallScript> CallScript::fromJson(const Json& json) {
    if (!json.is_object()) {
        return std::nullopt;
    }
    const std::string outcome = json.value("outcome", std::string("answer"));
    const std::optional<qint64> ringMs = duration(json, "ring_ms", 1);
    const std::optional<qint64> hangUpMs = duration(json, "hang_up_after_s", 1000);
    if (!ringMs || !hangUpMs) {
        return std::nullopt;
    }
    CallScript script;
    script.outcomeAfter = std::chrono::milliseconds(*ringMs);
    if (outcome == "busy") {
        script.ringing = false;
        script.refusal = Refusal::busy;
    } else if (outcome == "reject") {
        script.refusal = Refusal::reject;
    } else if (outcome == "no_answer") {
        script.answer = false;
    } else if (outcome != "answer") {
        return std::nullopt;
    }
    // duration() gives 0 for a missing key as well as for a written 0, so the key itself decides
    // whether a hang-up is set.
    if (json.contains("hang_up_after_s")) {
        script.hangUpAfter = std::chrono::milliseconds(*hangUpMs);
    }
    return script;
}

}  // namespace zelmo::telsim
