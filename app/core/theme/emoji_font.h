#pragma once

#include <QString>

namespace zelmo {

// The colour emoji font (Noto Color Emoji) that texts fall back to for emoji, so that a "Thanks 🙂"
// shows its smile rather than a box on every system.
class EmojiFont {
public:
    EmojiFont() = delete;

    // Its family name, loaded on first use; empty when the font is nowhere to be found.
    static QString family();
};

}  // namespace zelmo
