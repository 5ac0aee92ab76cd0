#pragma once

namespace zelmo {

// The colours of the interface by what they are for. Each has a shade in the light and in the dark
// theme (ThemeColors::of).
enum class ColorRole {
    Background,       // behind the pages
    Surface,          // cards, bars, tables, menus
    Text,             // body text
    Muted,            // secondary text
    Line,             // borders and dividers
    InputFill,        // inside fields
    Tooltip,          // behind tooltips
    Accent,           // the brand colour: primary buttons, focus, links
    OnAccent,         // text on the accent
    AccentContainer,  // a quiet fill of the accent
    Error,            // error text and marks
    OnColor,          // text and icons on a strong fill of any tone (white in both themes)
    Chrome,           // the dark frame around the pages: the sidebar, the splash, the dark softphone
    ChromeLine,       // a border on the chrome
    Scrim,            // the dimming laid over a page behind a dialog (its alpha is the caller's)
    Shadow,           // the ink of drop shadows (its alpha is the caller's)
};

}  // namespace zelmo
