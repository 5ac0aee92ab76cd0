/*
 * Cuts XML tokens out of a UTF-16 buffer that is refilled from a ZIP entry as needed. The
 * navigation calls all go through next(), which looks at the first one or two characters at m_pos
 * and hands the token to a read function that moves m_pos past it. Looking for a token's end may
 * call fill(), which shifts the buffer, so places are kept as offsets from m_pos and views are
 * taken once the whole token is there. Open elements are a stack made of m_openNames and
 * m_openStarts, pushed by start tags and popped by end tags.
 */
#include "xml_part_reader.h"

#include "xlsx/errors.h"

#include <cstring>
#include <string_view>

namespace zelmo::xlsx {

namespace {

bool isSpace(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

bool isAllSpace(QStringView text) {
    for (const QChar c : text) {
        if (!isSpace(c)) {
            return false;
        }
    }
    return true;
}

// One pass over a short name or value, as several contains() calls would cost one call each.
bool holdsAnyOf(QStringView text, std::u16string_view characters) {
    for (const QChar c : text) {
        if (characters.find(c.unicode()) != std::u16string_view::npos) {
            return true;
        }
    }
    return false;
}

// Names as XML allows them, all non-ASCII characters taken as name characters.
bool isName(QStringView name) {
    // An empty name fails here, so "< a>" is refused: the space ends its name at once.
    if (name.isEmpty() || name.front().isDigit() || name.front() == u'.' || name.front() == u'-') {
        return false;
    }
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        if (u < 0x80 && !((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_' ||
                          u == u':' || u == u'.' || u == u'-')) {
            return false;
        }
    }
    return true;
}

// Cuts at the first colon, "x:row" giving "row". The result is a view into the same characters as
// the argument.
QStringView localPart(QStringView qualifiedName) {
    for (qsizetype i = 0; i < qualifiedName.size(); ++i) {
        if (qualifiedName[i] == u':') {
            return qualifiedName.sliced(i + 1);
        }
    }
    return qualifiedName;
}

// Zero is not among these, which lets referenced() return 0 for a failure. The surrogates 0xD800
// to 0xDFFF are left out as well.
bool isXmlChar(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// The character a reference's name (between '&' and ';') stands for; 0 for an unknown entity and
// an invalid character reference alike.
char32_t referenced(QStringView name) {
    if (name.startsWith(u'#')) {
        bool ok = false;
        // "#x41" is read as 41 in base 16 and "#65" as 65 in base 10, both giving 'A'. Missing
        // digits and numbers too large for a uint clear `ok`.
        const uint code = name.startsWith(u"#x") ? name.sliced(2).toUInt(&ok, 16) : name.sliced(1).toUInt(&ok, 10);
        return ok && isXmlChar(code) ? code : 0;
    }
    static constexpr struct {
        char16_t name[5];
        char16_t character;
    } kPredefined[] = {{u"lt", u'<'}, {u"gt", u'>'}, {u"amp", u'&'}, {u"quot", u'"'}, {u"apos", u'\''}};
    for (const auto& entity : kPredefined) {
        // The view ends at the first zero in the array, so "lt" is compared as two characters and
        // not as five.
        if (name == QStringView(entity.name)) {
            return entity.character;
        }
    }
    return 0;
}

}  // namespace

XmlPartReader::XmlPartReader(ZipEntryStream stream) : m_stream(std::move(stream)) {}

bool XmlPartReader::fill() {
    // A call may shift the buffer: views into it are then void, while an offset counted from m_pos
    // still means the same character. True does not promise new characters, so callers loop.
    if (m_streamDone) {
        return false;
    }
    // Moves what is left to the front by hand: the buffer then keeps its one allocation for the
    // whole part instead of being regrown after every chunk.
    // Nothing is moved while one long token grows, which keeps reading it linear.
    const qsizetype left = m_buffer.size() - m_pos;
    if (m_pos > 0) {
        QChar* const data = m_buffer.data();
        for (qsizetype i = 0; i < m_pos; ++i) {
            // Counted before the text is overwritten, since fail() can only count the breaks still
            // in the buffer.
            m_linesDropped += data[i] == u'\n';
        }
        std::memmove(data, data + m_pos, size_t(left) * sizeof(QChar));
        m_buffer.truncate(left);
        m_pos = 0;
    }
    const QByteArray chunk = m_stream.read();
    if (chunk.isEmpty()) {
        m_streamDone = true;
        return false;
    }
    // A default-constructed decoder is not valid, so the encoding is chosen once, from the first
    // chunk. The decoder then carries a character split between chunks over to the next call.
    if (!m_decoder.isValid()) {
        // The packaging format allows UTF-8 and UTF-16 only; a UTF-16 part opens with a byte-order mark
        // or, without one, with the '<' of its first markup.
        QStringConverter::Encoding encoding = QStringConverter::Utf8;
        // The explicit length is needed because a zero byte would end a plain literal.
        if (chunk.startsWith("\xFF\xFE") || chunk.startsWith(QByteArrayView("<\0", 2))) {
            encoding = QStringConverter::Utf16LE;
        } else if (chunk.startsWith("\xFE\xFF") || chunk.startsWith(QByteArrayView("\0<", 2))) {
            encoding = QStringConverter::Utf16BE;
        }
        m_decoder = QStringDecoder(encoding);
    }
    // Never more UTF-16 units than bytes, for either encoding.
    m_buffer.resize(left + chunk.size());
    // Decodes behind the unread text and then gives back the room not used: 3 units left and 10
    // bytes make 13, and if only 8 units come out, the buffer is cut to 11.
    QChar* const end = m_decoder.appendToBuffer(m_buffer.data() + left, chunk);
    m_buffer.truncate(end - m_buffer.constData());
    if (m_decoder.hasError()) {
        fail("the text is not valid in its encoding");
    }
    return true;
}

// Each round searches only where a match is still possible: after 10 characters without "-->" the
// next one starts at 10 - 3 + 1 = 8, so a "--" at the end still counts. pending() is called anew
// every time because fill() shifts the buffer.
qsizetype XmlPartReader::find(QStringView what, qsizetype from) {
    for (;;) {
        const qsizetype at = what.size() == 1 ? pending().indexOf(what.front(), from) : pending().indexOf(what, from);
        if (at >= 0) {
            return at;
        }
        // A match may straddle the end of what is there now.
        from = std::max(from, pending().size() - what.size() + 1);
        if (!fill()) {
            return -1;
        }
    }
}

qsizetype XmlPartReader::findTagEnd() {
    // The quote that is open, or 0 outside a value; it is kept across refills, as a value may run
    // over a chunk's end. In <a b="x>y"> the '>' at offset 7 is passed over and the one at 10 is
    // returned.
    char16_t quote = 0;
    for (qsizetype at = 1;; ++at) {
        // next() has made sure of two characters, so `at` starts inside the text and meets its end
        // exactly.
        if (at == pending().size() && !fill()) {
            return -1;
        }
        // Plain scanning up to what is there now, the common case being a short tag.
        const char16_t* const data = reinterpret_cast<const char16_t*>(m_buffer.constData()) + m_pos;
        const qsizetype size = pending().size();
        for (; at < size; ++at) {
            const char16_t c = data[at];
            if (quote != 0) {
                quote = c == quote ? 0 : quote;
            } else if (c == u'"' || c == u'\'') {
                quote = c;
            } else if (c == u'>') {
                return at;
            }
        }
        --at;  // the outer loop's increment brings it back to the end
    }
}

bool XmlPartReader::next(QString* text) {
    // An element such as <c/> was reported as started by the call before. This call reports its
    // end without reading anything, so callers see the same sequence as for <c></c>.
    if (m_selfClosing) {
        m_selfClosing = false;
        m_openNames.truncate(m_openStarts.back());
        m_openStarts.pop_back();
        m_rootClosed = m_openStarts.empty();
        return false;
    }
    for (;;) {
        // A chunk may decode to nothing (the start of a character whose end comes next), hence loops.
        while (m_pos == m_buffer.size()) {
            // Running out of text is an error here even after the root has closed, so a caller
            // must stop once it has consumed the root's end tag.
            if (!fill()) {
                fail("unexpected end of the document");
            }
        }
        if (m_buffer[m_pos] != u'<') {
            readCharacterData(text);
            continue;
        }
        // The '<' may be the last character of a chunk, and the one after it decides what kind of
        // token this is.
        while (pending().size() < 2) {
            if (!fill()) {
                fail("unexpected end of the document");
            }
        }
        const QChar second = m_buffer[m_pos + 1];
        if (second == u'/') {
            readEndTag();
            return false;
        }
        if (second == u'?') {
            // Searching from offset 2 keeps the opening '?' from being taken as part of the
            // closing "?>", as in "<?>".
            const qsizetype end = find(u"?>", 2);
            if (end < 0) {
                fail("unexpected end of the document");
            }
            m_pos += end + 2;
            continue;
        }
        if (second == u'!') {
            readMarkupDeclaration(text);
            continue;
        }
        const qsizetype end = findTagEnd();
        if (end < 0) {
            fail("unexpected end of the document");
        }
        return readStartTag(end);
    }
}

void XmlPartReader::readCharacterData(QString* text) {
    // The whole run up to the next '<' is gathered first, so that a reference such as "&amp;" is
    // not cut in two by a chunk's end. Without a '<' the rest is taken, as with a line break after
    // the root.
    qsizetype end = find(u"<", 0);
    if (end < 0) {
        end = pending().size();
    }
    const QStringView raw = pending().first(end);
    if (m_openStarts.empty()) {
        if (!isAllSpace(raw)) {
            fail("text outside the root element");
        }
    } else if (text) {
        // Appended, not assigned: comments, CDATA sections and child elements split an element's
        // text into several runs.
        appendResolved(raw, *text, false);
    } else if (raw.contains(u'&')) {
        // Skipped text is thus refused for the same bad references as text that is read. Without
        // an '&' there is nothing to check.
        m_discarded.truncate(0);
        appendResolved(raw, m_discarded, false);
    }
    m_pos += end;
}

// Comments, CDATA sections and document type declarations, which are refused.
void XmlPartReader::readMarkupDeclaration(QString* text) {
    // Nine characters are the length of "<![CDATA[" and "<!DOCTYPE", the longest openings told
    // apart below. A shorter rest at the end of the part is still compared.
    while (pending().size() < 9 && fill()) {
    }
    // Only good until find() is called, which may refill the buffer; the CDATA branch therefore
    // asks for pending() again.
    const QStringView markup = pending();
    if (markup.startsWith(u"<!--")) {
        const qsizetype end = find(u"-->", 4);
        if (end < 0) {
            fail("unexpected end of the document");
        }
        m_pos += end + 3;
    } else if (markup.startsWith(u"<![CDATA[")) {
        const qsizetype end = find(u"]]>", 9);
        if (end < 0) {
            fail("unexpected end of the document");
        }
        // Refused outside the root even when the section is empty or holds only spaces, unlike
        // plain character data.
        if (m_openStarts.empty()) {
            fail("text outside the root element");
        }
        if (text) {
            // No references inside CDATA; line breaks are normalised all the same.
            const QStringView raw = pending().sliced(9, end - 9);
            if (raw.contains(u'\r')) {
                QString copy = raw.toString();
                // The pairs must go first: replacing each CR on its own would turn one CR LF into
                // two line breaks.
                copy.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
                text->append(copy);
            } else {
                text->append(raw);
            }
        }
        m_pos += end + 3;
    } else if (markup.startsWith(u"<!DOCTYPE")) {
        throw UnsafeContentError("part " + m_stream.name().toStdString() + " has a document type declaration");
    } else {
        fail("unknown markup declaration");
    }
}

bool XmlPartReader::readStartTag(qsizetype end) {
    if (m_rootClosed) {
        fail("content after the root element");
    }
    // The tag without its angle brackets: <c r="A1"/> has its '>' at offset 10 and leaves the nine
    // characters c r="A1"/ here.
    QStringView tag = pending().sliced(1, end - 1);
    // A '/' inside a quoted value cannot come last, since the closing quote follows it.
    m_selfClosing = tag.endsWith(u'/');
    if (m_selfClosing) {
        tag.chop(1);
    }
    qsizetype at = 0;
    while (at < tag.size() && !isSpace(tag[at])) {
        ++at;
    }
    const QStringView qualifiedName = tag.first(at);
    if (!isName(qualifiedName)) {
        fail("bad element name");
    }
    m_attributes.clear();
    m_resolvedValues.truncate(0);
    m_resolvedValues.reserve(tag.size());  // resolving only shortens: views into it stay put
    for (;;) {
        while (at < tag.size() && isSpace(tag[at])) {
            ++at;
        }
        if (at == tag.size()) {
            break;
        }
        const qsizetype nameStart = at;
        while (at < tag.size() && tag[at] != u'=' && !isSpace(tag[at])) {
            ++at;
        }
        const QStringView name = tag.sliced(nameStart, at - nameStart);
        while (at < tag.size() && isSpace(tag[at])) {
            ++at;
        }
        // The size is tested before tag[at] is read, because a name at the very end of the tag has
        // nothing after it.
        if (!isName(name) || at + 1 >= tag.size() || tag[at] != u'=') {
            fail("bad attribute");
        }
        ++at;
        while (at < tag.size() && isSpace(tag[at])) {
            ++at;
        }
        const QChar quote = at < tag.size() ? tag[at] : QChar();
        const qsizetype close = quote == u'"' || quote == u'\'' ? tag.indexOf(quote, at + 1) : -1;
        // Values must be followed by a space or the end of the tag, so a="1"b="2" is refused.
        if (close < 0 || (close + 1 < tag.size() && !isSpace(tag[close + 1]))) {
            fail("bad attribute value");
        }
        QStringView value = tag.sliced(at + 1, close - at - 1);
        at = close + 1;
        // A value with none of these characters stays a view into the buffer and costs no copy.
        if (holdsAnyOf(value, u"<&\t\n\r")) {
            if (value.contains(u'<')) {
                fail("'<' in an attribute value");
            }
            const qsizetype from = m_resolvedValues.size();
            appendResolved(value, m_resolvedValues, true);
            value = QStringView(m_resolvedValues).sliced(from);
        }
        // Skipped only after its value was checked, so a bad reference in a namespace declaration
        // is still an error.
        if (name == u"xmlns" || name.startsWith(u"xmlns:")) {
            continue;  // a namespace declaration, not an attribute
        }
        m_attributes.push_back({localPart(name), value});
    }
    // The start is noted before the name is appended: "worksheet" and then "sheetData" give the
    // starts 0 and 9. A self-closing element is pushed too, and next() pops it.
    m_openStarts.push_back(m_openNames.size());
    m_openNames.append(qualifiedName);
    m_name = localPart(qualifiedName);
    // Only the position moves. The characters stay where they are until the next fill(), so m_name
    // and the attribute views still point at them.
    m_pos += end + 1;
    return true;
}

void XmlPartReader::readEndTag() {
    const qsizetype end = find(u">", 2);
    if (end < 0) {
        fail("unexpected end of the document");
    }
    QStringView name = pending().sliced(2, end - 2);
    while (!name.isEmpty() && isSpace(name.back())) {
        name.chop(1);
    }
    // The innermost name runs from the last start to the end of m_openNames. It is compared with
    // its prefix, and the empty test must come first because back() needs an element.
    if (m_openStarts.empty() || QStringView(m_openNames).sliced(m_openStarts.back()) != name) {
        fail("end tag does not match its start tag");
    }
    m_openNames.truncate(m_openStarts.back());
    m_openStarts.pop_back();
    m_rootClosed = m_openStarts.empty();
    m_pos += end + 1;
}

void XmlPartReader::appendResolved(QStringView raw, QString& out, bool attributeValue) const {
    // Start of the run not yet written out. For "a&lt;b", "a" is written at offset 1, then '<',
    // `copied` becomes 5 and the last append adds "b".
    qsizetype copied = 0;
    for (qsizetype at = 0; at < raw.size(); ++at) {
        const QChar c = raw[at];
        if (c != u'&' && c != u'\r' && !(attributeValue && (c == u'\n' || c == u'\t'))) {
            continue;
        }
        out.append(raw.sliced(copied, at - copied));
        if (c == u'&') {
            const qsizetype semicolon = raw.indexOf(u';', at + 1);
            if (semicolon < 0) {
                fail("'&' without a reference");
            }
            const QStringView name = raw.sliced(at + 1, semicolon - at - 1);
            const char32_t character = referenced(name);
            if (character == 0) {
                if (name.startsWith(u'#')) {
                    fail("bad character reference");
                }
                throw UnsafeContentError("part " + m_stream.name().toStdString() + " refers to an entity");
            }
            // What a reference yields is not scanned again: "&amp;lt;" becomes the text "&lt;",
            // and "&#10;" in an attribute value stays a line break. Characters above 0xFFFF take
            // two units.
            out.append(QStringView(QChar::fromUcs4(character)));
            at = semicolon;
        } else {
            // CR LF and a lone CR are line breaks like LF; values turn every break and tab into a space.
            if (c == u'\r' && at + 1 < raw.size() && raw[at + 1] == u'\n') {
                ++at;
            }
            out.append(attributeValue ? u' ' : u'\n');
        }
        copied = at + 1;
    }
    out.append(raw.sliced(copied));
}

bool XmlPartReader::nextChild() {
    return next(nullptr);
}

QStringView XmlPartReader::attribute(QStringView localName) const {
    // The first match wins; with prefixes cut off, x:id and id have the same name here.
    for (const Attribute& attribute : m_attributes) {
        if (attribute.name == localName) {
            return attribute.value;
        }
    }
    return {};
}

void XmlPartReader::readText(QString& out) {
    // Counts the child elements that are open, and only text at depth 0 is kept: a<b>x</b>c yields
    // "ac". The end tag met at depth 0 is the element's own.
    for (int depth = 0;;) {
        if (next(depth == 0 ? &out : nullptr)) {
            ++depth;
        } else if (depth-- == 0) {
            return;
        }
    }
}

void XmlPartReader::skip() {
    for (int depth = 0;;) {
        if (next(nullptr)) {
            ++depth;
        } else if (depth-- == 0) {
            return;
        }
    }
}

void XmlPartReader::fail(const std::string& what) const {
    qint64 line = m_linesDropped + 1;
    for (qsizetype i = 0; i < m_pos && i < m_buffer.size(); ++i) {
        line += m_buffer[i] == u'\n';
    }
    throw FormatError("part " + m_stream.name().toStdString() + ", line " + std::to_string(line) + ": " + what);
}

}  // namespace zelmo::xlsx
