#pragma once

#include <QString>

namespace zelmo::test {

// How many glyphs the icon font shapes `text` into: one when the font knows it as an icon name; a
// misspelt name stays a row of letters and its icon shows nothing.
qsizetype iconFontGlyphs(const QString& text);

}  // namespace zelmo::test
