#pragma once

#include "core/data/wire_enum.h"

#include <QStringList>

namespace zelmo {

namespace detail {
enum class CallStatusValue {
    initiating,
    ringing,
    answered,
    onHold,
    transferring,
    completed,
    busy,
    noAnswer,
    failed,
    voicemail,
    canceled,
    rejected,
};
// Icons are Material Icons names; the UI kit maps them to its glyphs.
inline constexpr std::array<WireEntry, 12> kCallStatusEntries = {{
    {"initiating", "Dialling", Tone::Info, "call_made"},
    {"ringing", "Ringing", Tone::Info, "ring_volume"},
    {"answered", "On call", Tone::Success, "phone_in_talk"},
    {"on_hold", "On hold", Tone::Warning, "pause_circle_outline"},
    {"transferring", "Transferring", Tone::Special, "phone_forwarded"},
    {"completed", "Completed", Tone::Success, "check_circle_outline"},
    {"busy", "Busy", Tone::Warning, "phone_disabled"},
    {"no_answer", "No answer", Tone::Neutral, "phone_missed"},
    {"failed", "Failed", Tone::Danger, "error_outline"},
    {"voicemail", "Voicemail", Tone::Special, "voicemail"},
    {"canceled", "Cancelled", Tone::Neutral, "highlight_off"},
    {"rejected", "Rejected", Tone::Danger, "block"},
}};
}  // namespace detail

// Where a call log stands. The values are listed in this order wherever a filter offers them.
class CallStatus : public WireEnum<detail::CallStatusValue, detail::kCallStatusEntries> {
public:
    using enum detail::CallStatusValue;
    using WireEnum::WireEnum;
    using WireEnum::color;
    using WireEnum::icon;

    static constexpr std::array<detail::CallStatusValue, 12> all() {
        return {initiating, ringing, answered, onHold, transferring, completed,
                busy,       noAnswer, failed,  voicemail, canceled,   rejected};
    }

    // Unknown and missing statuses read as failed.
    static CallStatus fromWire(const std::optional<QString>& wire) { return find(wire).value_or(failed); }

    // A call that is still going on: being dialled, ringing, connected, held or being transferred.
    bool isLive() const { return index() <= static_cast<int>(transferring); }

    // The wire texts of the live statuses, in enumeration order.
    static QStringList liveWire() {
        QStringList wires;
        for (const auto value : all()) {
            if (CallStatus(value).isLive()) {
                wires.append(CallStatus(value).wire());
            }
        }
        return wires;
    }
};

}  // namespace zelmo
