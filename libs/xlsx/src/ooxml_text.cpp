/*
 * Gathers the text of a string item from its plain and rich-text runs into one buffer, then
 * decodes the _xHHHH_ escapes in it.
 */
#include "ooxml_text.h"

#include "xml_part_reader.h"

namespace zelmo::xlsx {

namespace {

int hexValue(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9') {
        return u - u'0';
    }
    if (u >= u'a' && u <= u'f') {
        return u - u'a' + 10;
    }
    if (u >= u'A' && u <= u'F') {
        return u - u'A' + 10;
    }
    return -1;
}

// The code unit of "_xHHHH_" starting at `at`, or -1.
int escapeAt(const QString& text, qsizetype at) {
    // An escape is seven characters long, as in _x000D_; testing the length first keeps the
    // indexing inside the string.
    if (at + 7 > text.size() || text[at + 1] != u'x' || text[at + 6] != u'_') {
        return -1;
    }
    int value = 0;
    for (qsizetype i = at + 2; i < at + 6; ++i) {
        const int digit = hexValue(text[i]);
        if (digit < 0) {
            return -1;
        }
        value = value * 16 + digit;
    }
    return value;
}

}  // namespace

void OoxmlText::unescape(QString& text) {
    qsizetype at = text.indexOf(u"_x");
    if (at < 0) {
        return;
    }
    QString out;
    out.reserve(text.size());
    qsizetype copied = 0;
    for (; at >= 0; at = text.indexOf(u"_x", at)) {
        const int value = escapeAt(text, at);
        if (value < 0) {
            // A "_x" that opens no escape stays in the text, and stepping past it keeps the search
            // from finding it again.
            ++at;
            continue;
        }
        out.append(QStringView(text).mid(copied, at - copied));
        out.append(QChar(char16_t(value)));
        // Resuming behind the escape keeps a decoded underscore from opening another one in this
        // pass: _x005F_x0041_ becomes _x0041_.
        at += 7;
        copied = at;
    }
    out.append(QStringView(text).mid(copied));
    text = std::move(out);
}

void OoxmlText::readStringItem(XmlPartReader& xml, QString& out) {
    while (xml.nextChild()) {
        if (xml.name() == u"t") {
            xml.readText(out);
        } else if (xml.name() == u"r") {
            while (xml.nextChild()) {
                if (xml.name() == u"t") {
                    xml.readText(out);
                } else {
                    xml.skip();
                }
            }
        } else {
            xml.skip();
        }
    }
    // Decodes all of `out`, not just what was appended, so callers pass an empty string.
    unescape(out);
}

}  // namespace zelmo::xlsx
