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
    {"initiating", "Dialling", "#1D4ED8", "call_made"},
    {"ringing", "Ringing", "#1D4ED8", "ring_volume"},
    {"answered", "On call", "#15803D", "phone_in_talk"},
    {"on_hold", "On hold", "#B45309", "pause_circle_outline"},
    {"transferring", "Transferring", "#6D28D9", "phone_forwarded"},
    {"completed", "Completed", "#15803D", "check_circle_outline"},
    {"busy", "Busy", "#B45309", "phone_disabled"},
    {"no_answer", "No answer", "#94A3B8", "phone_missed"},
    {"failed", "Failed", "#B91C1C", "error_outline"},
    {"voicemail", "Voicemail", "#6D28D9", "voicemail"},
    {"canceled", "Cancelled", "#94A3B8", "highlight_off"},
    {"rejected", "Rejected", "#B91C1C", "block"},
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
