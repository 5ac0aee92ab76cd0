#pragma once

#include <QString>

namespace zelmo {

enum class ThemeMode { System, Light, Dark };

// Stored under its name; a name that is no mode reads as Light.
inline QString themeModeName(ThemeMode mode) {
    switch (mode) {
    case ThemeMode::System:
        return QStringLiteral("system");
    case ThemeMode::Dark:
        return QStringLiteral("dark");
    case ThemeMode::Light:
        break;
    }
    return QStringLiteral("light");
}

inline ThemeMode themeModeFromName(const QString& name) {
    for (ThemeMode mode : {ThemeMode::System, ThemeMode::Light, ThemeMode::Dark}) {
        if (themeModeName(mode) == name) {
            return mode;
        }
    }
    return ThemeMode::Light;
}

}  // namespace zelmo
