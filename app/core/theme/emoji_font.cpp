/*
 * Looks the emoji font up once per process through BundledFont and hands out the remembered family
 * name from then on.
 */
#include "core/theme/emoji_font.h"

#include "core/theme/bundled_font.h"

#include <QLoggingCategory>

namespace zelmo {
namespace {

Q_LOGGING_CATEGORY(lcEmoji, "zelmo.emoji")

QString loadEmojiFamily() {
    const QString family = BundledFont::load(QStringLiteral("NotoColorEmoji.ttf"),
                                             QStringLiteral("/usr/share/fonts/truetype/noto"),
                                             QStringLiteral("Noto Color Emoji"));
    if (family.isEmpty()) {
        qCWarning(lcEmoji) << "The Noto Color Emoji font was not found; emoji may show as boxes";
    }
    return family;
}

}  // namespace

QString EmojiFont::family() {
    // The static keeps an empty result too, so a missing font is logged once and not searched for
    // again.
    static const QString family = loadEmojiFamily();
    return family;
}

}  // namespace zelmo
