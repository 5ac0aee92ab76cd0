#pragma once

#include <QColor>
#include <QIcon>
#include <QString>

namespace zelmo {

// The navigation's icons by their names in the navigation model ("event_note", "event_note_outlined"),
// as glyphs of the icon font (see navGlyph).
class NavIcons {
public:
    NavIcons() = delete;

    static QIcon icon(const QString& name, const QColor& color);
};

}  // namespace zelmo
