#pragma once

#include "core/theme/theme_colors.h"
#include "core/theme/tone.h"

#include <QColor>
#include <QString>

#include <array>
#include <cstddef>
#include <optional>

namespace zelmo {

// How one enumeration value is written to the backend and shown to people.
struct WireEntry {
    const char* wire;
    const char* label;
    Tone tone = Tone::Neutral;  // what the value means to a reader; the theme colours it
    const char* icon = nullptr;   // icon name, mapped to a glyph by the UI kit
};

// Shared shape of the backend enumerations: a value of `Value` (a scoped enum whose enumerators run
// from 0 in table order) plus its row in `Entries`. Converts to `Value` implicitly, so values compare
// and switch like the enum itself. Derived classes publish color()/icon() when their table has them.
template <typename Value, const auto& Entries>
class WireEnum {
public:
    constexpr WireEnum(Value value) : m_value(value) {}  // implicit, so `AppRole role = AppRole::admin;` reads naturally
    constexpr operator Value() const { return m_value; }

    constexpr int index() const { return static_cast<int>(m_value); }
    QString wire() const { return QString::fromLatin1(entry().wire); }
    QString label() const { return QString::fromUtf8(entry().label); }

    // The value whose wire text equals `wire` exactly.
    static std::optional<Value> find(const std::optional<QString>& wire) {
        if (!wire) {
            return std::nullopt;
        }
        for (std::size_t i = 0; i < Entries.size(); ++i) {
            if (*wire == QLatin1String(Entries[i].wire)) {
                return static_cast<Value>(i);
            }
        }
        return std::nullopt;
    }

    static constexpr std::size_t count() { return Entries.size(); }

protected:
    QColor color() const { return ThemeColors::of(entry().tone); }
    QString icon() const { return QString::fromLatin1(entry().icon); }

private:
    constexpr const WireEntry& entry() const { return Entries[static_cast<std::size_t>(m_value)]; }

    Value m_value;
};

}  // namespace zelmo
