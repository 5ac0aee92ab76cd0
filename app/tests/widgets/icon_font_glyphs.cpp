/*
 * Shapes a text with the icon font at a fixed size and sums the glyphs of its runs, so a name that
 * joins into one ligature counts as one.
 */
#include "icon_font_glyphs.h"

#include "shared/widgets/material_icons.h"

#include <QFont>
#include <QGlyphRun>
#include <QTextLayout>

namespace zelmo::test {

qsizetype iconFontGlyphs(const QString& text) {
    QFont font(MaterialIcons::family());
    font.setPixelSize(24);
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    qsizetype glyphs = 0;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        glyphs += run.glyphIndexes().size();
    }
    return glyphs;
}

}  // namespace zelmo::test
