/*
 * Turns a glyph's name or code point into a QIcon that draws it as text in the icon font. Both
 * icon() overloads go through glyphIcon(), which asks family() for the font, so the first icon
 * made triggers the loading.
 */
#include "shared/widgets/material_icons.h"

#include "core/theme/bundled_font.h"
#include "shared/widgets/font_glyph_icon_engine.h"

#include <QLoggingCategory>

namespace zelmo {

namespace {

Q_LOGGING_CATEGORY(lcIcons, "zelmo.icons")

QString loadFamily() {
    const QString family = BundledFont::load(QStringLiteral("MaterialIcons-Regular.ttf"),
                                             QStringLiteral("/usr/share/fonts/truetype/material-design-icons-iconfont"),
                                             QStringLiteral("Material Icons"));
    if (family.isEmpty()) {
        qCWarning(lcIcons) << "The Material Icons font was not found; icons are blank";
    }
    return family;
}

QIcon glyphIcon(QString glyph, const QColor& color) {
    // The QIcon takes ownership of the engine.
    return QIcon(new FontGlyphIconEngine(MaterialIcons::family(), std::move(glyph), color));
}

}  // namespace

QString MaterialIcons::family() {
    // Loaded once per process. A failed load is kept too, so the warning is logged once and the
    // font is not looked for again.
    static const QString family = loadFamily();
    return family;
}

QIcon MaterialIcons::icon(QStringView name, const QColor& color) { return glyphIcon(name.toString(), color); }

QIcon MaterialIcons::icon(char32_t codePoint, const QColor& color) {
    return glyphIcon(QString::fromUcs4(&codePoint, 1), color);
}

}  // namespace zelmo
