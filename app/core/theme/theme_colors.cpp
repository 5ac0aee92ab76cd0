/*
 * Turns roles and tones into fixed colours, for a theme that is passed in or read from the
 * application's palette. The form of `of` without a theme asks isDark and hands over to the one
 * with it, which in turn takes some shades from the tones. Nothing is cached, so a changed palette
 * shows in the next call, but a colour already handed out stays as it was.
 */
#include "core/theme/theme_colors.h"

#include <QGuiApplication>
#include <QPalette>

namespace zelmo {

QColor ThemeColors::of(ColorRole role, bool dark) {
    switch (role) {
    case ColorRole::Background:
        return dark ? QColor(0xFF171A20) : QColor(0xFFF3F5F8);
    case ColorRole::Surface:
    case ColorRole::InputFill:
        return dark ? QColor(0xFF20242C) : QColor(0xFFFFFFFF);
    case ColorRole::Text:
        return dark ? QColor(0xFFF2F4F8) : QColor(0xFF172033);
    case ColorRole::Muted:
        // The dark shade is white at 178 of 255, about 70 percent, so what it looks like depends
        // on the ground beneath it. Written into a style sheet it needs its alpha, which css
        // keeps.
        return dark ? QColor(255, 255, 255, 178) : QColor(0xFF5E6878);
    case ColorRole::Line:
        return dark ? QColor(0xFF343A46) : QColor(0xFFD9DEE7);
    case ColorRole::Tooltip:
        return dark ? QColor(0xFF171A20) : QColor(0xFF111827);
    case ColorRole::Accent:
        // Only the light theme follows Tone::Accent; a new brand colour there leaves this lighter
        // dark shade as it is.
        return dark ? QColor(0xFF60A5FA) : of(Tone::Accent);
    case ColorRole::OnAccent:
        return dark ? QColor(0xFF0B1B2E) : QColor(0xFFFFFFFF);
    case ColorRole::AccentContainer:
        return dark ? QColor(0xFF1E3A5F) : QColor(0xFFD6E6F7);
    case ColorRole::Error:
        return of(Tone::Danger);
    case ColorRole::OnColor:
        return QColor(0xFFFFFFFF);
    case ColorRole::Chrome:
        return QColor(0xFF111827);
    case ColorRole::ChromeLine:
        return QColor(0xFF273248);
    case ColorRole::Scrim:
        return QColor(0xFF000000);
    case ColorRole::Shadow:
        return QColor(0xFF0F172A);
    }
    // Reached only by a value outside the enum. Text has a case of its own, so the call cannot
    // come back here.
    return of(ColorRole::Text, dark);
}

QColor ThemeColors::shadow(int alpha) {
    // The theme passed here makes no difference, as Shadow has a single ink for both.
    QColor color = of(ColorRole::Shadow, false);
    color.setAlpha(alpha);
    return color;
}

ThemeColors::CallNotification ThemeColors::callNotification() {
    return {QStringLiteral("#0B4FD9"), QStringLiteral("#16A36A"), QStringLiteral("#FFFFFF")};
}

QString ThemeColors::css(const QColor& color) {
    // The alpha goes out on QColor's scale of 0 to 255, which Qt style sheets accept; CSS on the
    // web would expect a fraction from 0 to 1.
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(color.red()).arg(color.green()).arg(color.blue()).arg(color.alpha());
}

// Both Background shades lie far from the split: their lightness is about 27 in the dark theme and
// 245 in the light one.
bool ThemeColors::isDark() { return QGuiApplication::palette().color(QPalette::Window).lightness() < 128; }

QColor ThemeColors::of(ColorRole role) { return of(role, isDark()); }

QColor ThemeColors::of(Tone tone) {
    switch (tone) {
    case Tone::Neutral:
        return QColor(0xFF94A3B8);
    case Tone::Info:
        return QColor(0xFF1D4ED8);
    case Tone::Accent:
        return QColor(0xFF0F6CBD);
    case Tone::Success:
        return QColor(0xFF15803D);
    case Tone::Warning:
        return QColor(0xFFB45309);
    case Tone::Danger:
        return QColor(0xFFB91C1C);
    case Tone::Special:
        return QColor(0xFF6D28D9);
    case Tone::Partner:
        return QColor(0xFFEA580C);
    case Tone::Calm:
        return QColor(0xFF36A3D9);
    case Tone::Paused:
        return QColor(0xFF9333EA);
    case Tone::Plain:
        return QColor(0xFF64748B);
    }
    return of(Tone::Neutral);
}

QColor ThemeColors::tint(Tone tone) {
    switch (tone) {
    case Tone::Neutral:
        return QColor(0xFFF1F5F9);
    case Tone::Info:
        return QColor(0xFFDBEAFE);
    case Tone::Accent:
        // The same shade as the light AccentContainer, written out a second time, so a change to
        // one does not reach the other.
        return QColor(0xFFD6E6F7);
    case Tone::Success:
        return QColor(0xFFDCFCE7);
    case Tone::Warning:
        return QColor(0xFFFEF9C3);
    case Tone::Danger:
        return QColor(0xFFFEE2E2);
    case Tone::Special:
        return QColor(0xFFEDE9FE);
    case Tone::Partner:
        return QColor(0xFFFFEDD5);
    case Tone::Calm:
        return QColor(0xFFE0F2FE);
    case Tone::Paused:
        return QColor(0xFFF3E8FF);
    case Tone::Plain:
        return QColor(0xFFF1F5F9);
    }
    return tint(Tone::Neutral);
}

QColor ThemeColors::avatar(QStringView name, Avatars family) {
    static constexpr std::array<QRgb, 5> contacts = {0xFF5B9BD5, 0xFFE38B73, 0xFF55A9AE, 0xFFD6AD3C, 0xFF8B78C6};
    static constexpr std::array<QRgb, 6> conversations = {0xFF45C4DA, 0xFFF04AA5, 0xFFEF625A,
                                                          0xFFFFC63D, 0xFFA74DE0, 0xFF51B86A};
    // FNV-1a over the UTF-16 units: unsigned and unseeded (qHash is seeded per process).
    quint32 hash = 2166136261u;
    for (const QChar unit : name) {
        // Unsigned arithmetic wraps at 32 bits, which the hash relies on. Units are taken as they
        // come, so names differing only in case or spacing may get different colours.
        hash = (hash ^ unit.unicode()) * 16777619u;
    }
    // The slot is the hash modulo the list's length, so adding, removing or reordering colours
    // gives existing names new ones.
    return QColor::fromRgba(family == Avatars::Contacts ? contacts[hash % contacts.size()]
                                                        : conversations[hash % conversations.size()]);
}

const std::array<QRgb, 8>& ThemeColors::categoryChoices() {
    static constexpr std::array<QRgb, 8> choices = {0xFF0F6CBD, 0xFF15803D, 0xFFB45309, 0xFFB91C1C,
                                                    0xFF6D28D9, 0xFF0891B2, 0xFFDB2777, 0xFF94A3B8};
    return choices;
}

std::array<QColor, 3> ThemeColors::backdrop(bool dark) {
    if (dark) {
        return {QColor(0xFF0B1220), QColor(0xFF111827), QColor(0xFF0F1A2E)};
    }
    return {QColor(0xFFEAF2FB), QColor(0xFFF5F7FA), QColor(0xFFE6EEF8)};
}

}  // namespace zelmo
