#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

namespace zelmo {

// The line icons of the navigation and the shell, by their names in the navigation model
// ("event_note"). A name ending in "_outlined" is drawn as outlines; the bare name is the filled
// form shown for the current route, with inner details cut out of the filled shape. Unknown names
// draw a plain circle rather than nothing.
class NavIcons {
public:
    NavIcons() = delete;

    static QIcon icon(const QString& name, const QColor& color);
};

}  // namespace zelmo
