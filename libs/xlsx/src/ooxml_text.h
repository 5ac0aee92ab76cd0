#pragma once

#include <QString>

namespace zelmo::xlsx {

class XmlPartReader;

// Text as spreadsheet parts store it.
class OoxmlText {
public:
    OoxmlText() = delete;

    // Replaces the _xHHHH_ escapes that writers use for characters XML cannot carry (control
    // characters, a literal "_x" sequence as _x005F_).
    static void unescape(QString& text);
    // Reads a string item (<si> or <is>): plain <t> text or rich-text runs, without the phonetic
    // guide runs. Appends to `out` and consumes the item's end tag.
    static void readStringItem(XmlPartReader& xml, QString& out);
};

}  // namespace zelmo::xlsx
