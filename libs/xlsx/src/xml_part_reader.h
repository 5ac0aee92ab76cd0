#pragma once

#include "zip_entry_stream.h"

#include <QString>
#include <QStringDecoder>
#include <QStringView>

#include <vector>

namespace zelmo::xlsx {

// Pull parser over one package part, fed from the inflating stream as it goes so that no part is
// ever held whole in memory. Refuses document type declarations and every entity beyond the five
// predefined ones, and turns every XML error into a FormatError.
//
// Spreadsheet parts use a narrow slice of XML: elements, attributes, character data, the predefined
// entities, character references, comments, processing instructions and CDATA sections, in UTF-8
// or UTF-16. This parser reads exactly that slice and checks that names are names and tags nest; a
// sheet of a million cells is some five million tokens, and a general-purpose reader spent most of
// an import's time on them. It does not check what a document cannot use here: namespace prefixes
// are cut off rather than resolved, and the XML declaration is skipped like any processing
// instruction.
//
// Navigation follows one pattern: inside an element, nextChild() moves to the next child element
// (true) or consumes the element's end tag (false); every child it returns must be consumed with
// nextChild() loops, readText() or skip(). name() and attribute() stay valid until the next move.
class XmlPartReader {
public:
    explicit XmlPartReader(ZipEntryStream stream);

    bool nextChild();
    // Local name of the element just started.
    QStringView name() const { return m_name; }
    // Attribute of the element just started, by local name; empty when absent.
    QStringView attribute(QStringView localName) const;
    // Appends the character data of the element just started to `out` and consumes its end tag.
    void readText(QString& out);
    void skip();
    // Throws a FormatError naming this part.
    [[noreturn]] void fail(const std::string& what) const;

private:
    struct Attribute {
        QStringView name;  // local
        QStringView value;
    };

    // Reads up to and including the next start or end tag; true for a start tag. Character data on
    // the way is appended to `text` when given.
    bool next(QString* text);
    bool readStartTag(qsizetype end);
    void readEndTag();
    void readCharacterData(QString* text);
    void readMarkupDeclaration(QString* text);
    // Appends `raw` with references resolved and line breaks normalised; in attribute values line
    // breaks and tabs become spaces.
    void appendResolved(QStringView raw, QString& out, bool attributeValue) const;

    // The buffer from the read position on; offsets below are relative to it.
    QStringView pending() const { return QStringView(m_buffer).sliced(m_pos); }
    // Appends the next chunk of the stream after dropping what was read; false at its end.
    bool fill();
    // Offset of `what` at or after `from`, reading on as needed; -1 when the part ends first.
    qsizetype find(QStringView what, qsizetype from);
    // Offset of the '>' closing the tag that starts here (quoted values may hold '>'), or -1.
    qsizetype findTagEnd();

    ZipEntryStream m_stream;
    QStringDecoder m_decoder;
    bool m_streamDone = false;
    QString m_buffer;
    qsizetype m_pos = 0;
    qint64 m_linesDropped = 0;  // line breaks in text already dropped from the buffer

    QString m_openNames;  // qualified names of the open elements, one after another
    std::vector<qsizetype> m_openStarts;
    bool m_rootClosed = false;
    bool m_selfClosing = false;  // the element just started has no end tag to read

    QStringView m_name;
    std::vector<Attribute> m_attributes;
    QString m_resolvedValues;  // attribute values that held references
    QString m_discarded;       // character data nobody asked for, resolved only to check it
};

}  // namespace zelmo::xlsx
