#pragma once

#include <QString>

namespace zelmo {

// The icon font's glyph for a navigation icon name. The navigation model names an outlined icon
// ("event_note_outlined") for an entry at rest and a filled one ("event_note") for the current
// entry; the font draws one style, so a resting entry shows the font's outline twin where it has one
// ("person_outline") and the same glyph otherwise, the tile's own colours marking the current entry.
QString navGlyph(const QString& name);

}  // namespace zelmo
