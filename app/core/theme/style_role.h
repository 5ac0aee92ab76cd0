#pragma once

#include <QString>

class QWidget;

namespace zelmo {

// The shapes the theme's style sheet draws a widget in, beyond its class's own.
enum class StyleRole {
    Card,           // a frame on the surface with a rounded border
    TopBar,         // the bar along the top of a page or dialog
    Divider,        // a one-pixel line
    Title,          // a large heading label
    Muted,          // secondary text
    Error,          // error text
    Outlined,       // a secondary button: accent text in an outline
    DangerOutlined, // a secondary button that destroys or ends something: danger text in a danger outline
    Danger,         // a button that destroys or ends something, filled in the danger colour
    Confirm,        // a button that settles something for good, filled in the success colour
    Link,           // a flat button that reads as a link, in the accent colour
    DangerLink,     // a link that destroys something, in the danger colour
    DangerLast,     // a menu whose last entry destroys something: that entry in the danger colour
    BareList,       // a list drawn straight on the page: no fill, no border
    Popup,          // a pop-up panel: the surface in a rounded border
    MenuEntry,      // a flat entry of a pop-up menu
    DangerEntry,    // a menu entry that destroys or ends something, in the danger colour
};

// Gives widgets their style role: the one place the role is written on a widget and read by the
// style sheet.
class StyleRoles {
public:
    StyleRoles() = delete;

    // Also restyles a widget already shown.
    static void apply(QWidget* widget, StyleRole role);
    // Back to the class's own look.
    static void clear(QWidget* widget);
    // Whether `widget` has `role`.
    static bool has(const QWidget* widget, StyleRole role);
    // The style sheet selector of the role (`[role="card"]`), for the theme's sheet.
    static QString selector(StyleRole role);
};

}  // namespace zelmo
