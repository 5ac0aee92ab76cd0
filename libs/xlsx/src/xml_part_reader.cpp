#include "xml_part_reader.h"

#include "xlsx/errors.h"

namespace zelmo::xlsx {

XmlPartReader::XmlPartReader(ZipEntryStream stream) : m_stream(std::move(stream)) {}

QXmlStreamReader::TokenType XmlPartReader::next() {
    for (;;) {
        const QXmlStreamReader::TokenType token = m_xml.readNext();
        switch (token) {
        case QXmlStreamReader::DTD:
            throw UnsafeContentError("part " + m_stream.name().toStdString() + " has a document type declaration");
        case QXmlStreamReader::EntityReference:
            throw UnsafeContentError("part " + m_stream.name().toStdString() + " refers to an entity");
        case QXmlStreamReader::Invalid:
            if (m_xml.error() == QXmlStreamReader::PrematureEndOfDocumentError && !m_streamDone) {
                QByteArray chunk = m_stream.read();
                m_streamDone = chunk.isEmpty();
                m_xml.addData(chunk);
                continue;
            }
            fail(m_xml.errorString().toStdString());
        case QXmlStreamReader::EndDocument:
            fail("unexpected end of the document");
        default:
            return token;
        }
    }
}

bool XmlPartReader::nextChild() {
    for (;;) {
        switch (next()) {
        case QXmlStreamReader::StartElement:
            return true;
        case QXmlStreamReader::EndElement:
            return false;
        default:
            break;
        }
    }
}

QStringView XmlPartReader::attribute(QStringView localName) const {
    const QXmlStreamAttributes attributes = m_xml.attributes();
    for (const QXmlStreamAttribute& attribute : attributes) {
        if (attribute.name() == localName) {
            return attribute.value();
        }
    }
    return {};
}

void XmlPartReader::readText(QString& out) {
    int depth = 0;
    for (;;) {
        switch (next()) {
        case QXmlStreamReader::Characters:
            if (depth == 0) {
                out.append(m_xml.text());
            }
            break;
        case QXmlStreamReader::StartElement:
            ++depth;
            break;
        case QXmlStreamReader::EndElement:
            if (depth-- == 0) {
                return;
            }
            break;
        default:
            break;
        }
    }
}

void XmlPartReader::skip() {
    int depth = 0;
    for (;;) {
        switch (next()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            break;
        case QXmlStreamReader::EndElement:
            if (depth-- == 0) {
                return;
            }
            break;
        default:
            break;
        }
    }
}

void XmlPartReader::fail(const std::string& what) const {
    throw FormatError("part " + m_stream.name().toStdString() + ", line " + std::to_string(m_xml.lineNumber()) +
                      ": " + what);
}

}  // namespace zelmo::xlsx
