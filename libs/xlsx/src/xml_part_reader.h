#pragma once

#include "zip_entry_stream.h"

#include <QString>
#include <QStringView>
#include <QXmlStreamReader>

namespace zelmo::xlsx {

// Pull parser over one package part, fed from the inflating stream as it goes so that no part is
// ever held whole in memory. Refuses document type declarations (and with them any entity
// definitions), and turns every XML error into a FormatError.
//
// Navigation follows one pattern: inside an element, nextChild() moves to the next child element
// (true) or consumes the element's end tag (false); every child it returns must be consumed with
// nextChild() loops, readText() or skip().
class XmlPartReader {
public:
    explicit XmlPartReader(ZipEntryStream stream);

    bool nextChild();
    // Local name of the element just started.
    QStringView name() const { return m_xml.name(); }
    // Attribute of the element just started, by local name; empty when absent.
    QStringView attribute(QStringView localName) const;
    // Appends the character data of the element just started to `out` and consumes its end tag.
    void readText(QString& out);
    void skip();
    // Throws a FormatError naming this part.
    [[noreturn]] void fail(const std::string& what) const;

private:
    QXmlStreamReader::TokenType next();

    ZipEntryStream m_stream;
    QXmlStreamReader m_xml;
    bool m_streamDone = false;
};

}  // namespace zelmo::xlsx
